// Blend sections with their frames and cross-boundary constraints, the
// surfacing options, the blend-surface object and its last skinning step, the
// orientation of section sequences and the continuity matching of two nets.

#include "GkBlendSurface.h"
#include "GkBlendSurfaceInternal.h"
#include "GkBSplineCurveSyncInternal.h"
#include "GkCurveInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkSurface.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

// Length-one copy of v, or an exact zero vector when v is shorter than 1e-12 or cannot be
// normalised. ComputeFrameAt sums such results from both corners, so a degenerate corner adds
// nothing to the sum instead of a random direction.
GkVector3d my_unit_or_zero(const GkVector3d& v)
{
    GkVector3d u = v;
    if (u.LengthSquared() < 1e-24 || u.Unitize() != 1000)
        return GkVector3d(0.0, 0.0, 0.0);
    return u;
}

// The curve's point and derivatives (out holds order + 1 vectors) at the
// normalised t.
long my_curve_at(const GkBSplineCurve& curve, double t, unsigned long order, GkVector3d* out)
{
    // With a natural interval of [2, 6], t = 0.25 evaluates at 3. The derivatives stay those with
    // respect to the curve's own parameter; nothing here rescales them to t.
    return curve.Evaluate(curve.GetNaturalInterval().Evaluate(t), order, 0, out);
}

// A surface path at the normalised t: the UV curve's point and derivative
// (uvOut), the surface point and first derivatives there, and the path
// tangent, the UV derivative carried onto the surface and turned for sense 2.
long my_path_at(const GkBSplineCurve& uvCurve, const GkSurface& surface, int32_t sense, double t,
                GkVector3d* uvOut, GkVector3d& point, GkVector3d& su, GkVector3d& sv, GkVector3d& T)
{
    long status = my_curve_at(uvCurve, t, 1, uvOut);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    status = surface.Evaluate1stDerivatives(GkVector2d(uvOut[0].x, uvOut[0].y), 1, 1, point, su, sv);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    // Chain rule: a UV derivative of (2, -1) gives T = 2 * su - sv.
    T = su * uvOut[1].x + sv * uvOut[1].y;
    // Only T is turned. The UV derivative in uvOut keeps its sign, so a caller that passes
    // uvOut[1] on as a surface direction works with the unturned one.
    if (sense == 2)
        T = -T;
    return 1000;
}

} // namespace

// ---- sections ---------------------------------------------------------------

GkBlendSection::GkBlendSection()
    : m_eCrossBoundaryType(GK_CROSS_BOUNDARY_FIRST), m_lSense(1), m_p3DCurve(nullptr), m_pUVCurve(nullptr),
      m_pSurface(nullptr), m_eParameterType(0), m_bFlipSurfaceTangent(0), m_aStartCrossDerivs(0, nullptr, 0),
      m_aEndCrossDerivs(0, nullptr, 0), m_aLocalStartDerivs(0, nullptr, 0), m_aLocalEndDerivs(0, nullptr, 0),
      m_bOwnsGeometry(0), m_dTangentScale(1.0)
{
}

// Delegates to the default constructor, so the ownership flag stays 0 and the destructor leaves
// all three objects to the caller. They have to outlive the section.
GkBlendSection::GkBlendSection(GkBSplineCurve* uvCurve, GkSurface* surface, GkBSplineCurve* curve3d,
                               GkSurfParamType parameterType, GkCrossBoundaryType crossType)
    : GkBlendSection()
{
    m_eCrossBoundaryType = crossType;
    m_p3DCurve = curve3d;
    m_pUVCurve = uvCurve;
    m_pSurface = surface;
    m_eParameterType = (int32_t)parameterType;
}

// The constructor that can hand over ownership. The UV curve stays null, so Evaluate and
// ComputeFrameAt take their 3D curve branch, while EvaluateDerivSurface takes the boundary from
// the surface's parameter axes.
GkBlendSection::GkBlendSection(GkBSplineCurve* curve3d, GkSurface* surface, GkSurfParamType parameterType,
                               int ownsGeometry)
    : GkBlendSection()
{
    m_p3DCurve = curve3d;
    m_pSurface = surface;
    m_eParameterType = (int32_t)parameterType;
    m_bOwnsGeometry = ownsGeometry ? 1 : 0;
}

// One flag covers the 3D curve, the UV curve and the surface together, so a section cannot own
// just one of them. AlignTwoSections asks the same flag before it deletes a 3D curve that it
// replaces.
GkBlendSection::~GkBlendSection()
{
    if (!m_bOwnsGeometry)
        return;
    delete m_p3DCurve;
    delete m_pUVCurve;
    delete m_pSurface;
}

// The source is chosen in order: with UV curve and surface the path on the surface, whose point
// and derivatives give way to those of a 3D curve if there is one; otherwise the 3D curve alone.
// With neither, the call succeeds with an empty list and leaves point as the caller had it, so
// callers have to look at the list's size.
long GkBlendSection::Evaluate(double t, unsigned long order, GkVector3d& point, GkTA<GkVector3d>& derivatives,
                              double* length) const
{
    // Emptied, its buffer kept: a caller's room on the stack takes the
    // derivatives without a block from the heap.
    derivatives.ReSet();
    // Orders above 4 are cut down without an error, to fit the point and four derivatives in
    // curveOut: a request for order 6 gives four derivatives. EvaluateUV refuses such a request
    // instead.
    if (order > 4)
        order = 4;
    GkVector3d curveOut[5];
    if (m_pUVCurve && m_pSurface) {
        // Sense 2 turns only the tangent of this path: the 3D curve's
        // derivatives below and the higher surface derivatives keep their
        // sign, as the callers expect.
        GkVector3d uvOut[2];
        GkVector3d su, sv, T;
        long status = my_path_at(*m_pUVCurve, *m_pSurface, m_lSense, t, uvOut, point, su, sv, T);
        if (status != 1000)
            return status;
        GkVector2d const uv(uvOut[0].x, uvOut[0].y);
        // A path standing still (tangent shorter than 1e-12) answers with the surface point and
        // one zero vector per requested order, before the 3D curve is looked at. It also keeps the
        // division by T.Length() below away from zero.
        if (T.LengthSquared() < 1e-24) {
            for (unsigned long i = 0; i < order; ++i)
                derivatives.Add(GkVector3d(0.0, 0.0, 0.0));
            return 1000;
        }
        if (order == 0)
            return 1000;
        // Sets the length of the first derivative only: a T of length 4 with *length = 2 is
        // halved. The rescaled T is used only when there is no 3D curve, since the branch below
        // takes its derivatives from the curve.
        if (length)
            T = T * (*length / T.Length());
        if (m_p3DCurve) {
            GkExtent1d const uvInterval = m_pUVCurve->GetNaturalInterval();
            // The 3D curve is evaluated at the parameter of the UV curve, not at one from its own
            // interval, so the two must share one parameterisation. All four derivatives are
            // computed, but only the first ones up to order are handed on.
            status = m_p3DCurve->Evaluate(uvInterval.Evaluate(t), 4, 0, curveOut);
            if (status != 1000) {
                GKBLEND_REPORT(status);
                return status;
            }
            point = curveOut[0];
            for (unsigned long i = 1; i <= order; ++i)
                derivatives.Add(curveOut[i]);
            return 1000;
        }
        derivatives.Add(T);
        if (order >= 2) {
            GkVector3d d2, d3, d4;
            GkVector2d const dir(uvOut[1].x, uvOut[1].y);
            // The second derivative is needed as soon as this branch is entered; null pointers
            // leave out the third and fourth when the order does not reach them. The direction is
            // the UV derivative itself, so the results belong to the same UV step as T before any
            // rescaling.
            status = m_pSurface->ComputeHigherOrderDerivs(uv, dir, d2, order >= 3 ? &d3 : nullptr,
                                                          order >= 4 ? &d4 : nullptr);
            if (status != 1000) {
                GKBLEND_REPORT(status);
                return status;
            }
            derivatives.Add(d2);
            if (order >= 3)
                derivatives.Add(d3);
            if (order >= 4)
                derivatives.Add(d4);
        }
        return 1000;
    }
    if (m_p3DCurve) {
        // The orders asked for, at least the first so that the point comes
        // from the derivative evaluation still: each order it makes is
        // formed from the lower ones alone, the same however many follow.
        long const status = my_curve_at(*m_p3DCurve, t, order > 0 ? order : 1, curveOut);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
        point = curveOut[0];
        for (unsigned long i = 1; i <= order; ++i)
            derivatives.Add(curveOut[i]);
    }
    return 1000;
}

// Point and derivatives of the UV curve itself, with u in x and v in y. An order above 4 is
// refused with 1001 because out holds five vectors. Without a UV curve the call succeeds with an
// empty list and an untouched point, so success alone does not mean that a point was written.
long GkBlendSection::EvaluateUV(double t, unsigned long order, GkVector3d& point,
                                GkTA<GkVector3d>& derivatives) const
{
    derivatives.SetSize(0);
    if (order > 4) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    if (!m_pUVCurve)
        return 1000;
    GkVector3d out[5];
    long const status = my_curve_at(*m_pUVCurve, t, order, out);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    point = out[0];
    for (unsigned long i = 1; i <= order; ++i)
        derivatives.Add(m_lSense == 2 ? -out[i] : out[i]);
    return 1000;
}

// A failing surface evaluation is the caller's to know: the status goes back
// (it used to be reported and then answered as success with stale vectors).
long GkBlendSection::EvaluateDerivSurface(double t, unsigned long order, GkVector3d& point,
                                          GkTA<GkVector3d>& derivatives) const
{
    derivatives.SetSize(0);
    if (!m_p3DCurve || !m_pSurface) {
        GKBLEND_REPORT(1006);
        return 1006;
    }
    double const s = m_p3DCurve->GetNaturalInterval().Evaluate(t);
    // Without a UV curve the boundary is taken as an edge of the parameter plane. Type 0 runs
    // along v at u = 0 and is crossed in +u; any other type runs along u at v = 0 and is crossed
    // in +v. The 3D curve's parameter s serves directly as the surface parameter along the edge.
    GkVector2d uv = m_eParameterType == 0 ? GkVector2d(0.0, s) : GkVector2d(s, 0.0);
    GkVector2d dir = m_eParameterType == 0 ? GkVector2d(1.0, 0.0) : GkVector2d(0.0, 1.0);
    // Turning dir turns the first derivative with it: for type 0 dir becomes (-1, 0) and c1 is
    // -su. AutoOrientCurves sets this flag to make neighbouring sections cross in matching
    // directions.
    if (m_bFlipSurfaceTangent)
        dir = GkVector2d(-dir.x, -dir.y);
    // The UV curve replaces only the place of evaluation. The crossing direction remains the
    // parameter axis chosen above, even when the curve runs obliquely through the UV domain.
    if (m_pUVCurve) {
        GkVector3d uvPoint;
        long const status = m_pUVCurve->EvaluatePoint(m_pUVCurve->GetNaturalInterval().Evaluate(t), uvPoint);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
        uv = GkVector2d(uvPoint.x, uvPoint.y);
    }
    GkVector3d su, sv;
    long status = m_pSurface->Evaluate1stDerivatives(uv, 1, 1, point, su, sv);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    if (order == 0)
        return 1000;
    GkVector3d const c1 = su * dir.x + sv * dir.y;
    derivatives.Add(c1);
    if (order == 1)
        return 1000;
    GkVector3d d2, d3, d4;
    // The second to fourth derivatives are computed together whatever the order; the tests below
    // decide how many enter the list. For order 2 only d2 follows c1.
    status = m_pSurface->ComputeHigherOrderDerivs(uv, dir, d2, &d3, &d4);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    // For a flipped tangent the higher derivatives pass through the mirroring with c1 as
    // reference. A c1 shorter than 1e-12 offers no reference direction, so they then stay as the
    // surface gave them.
    if (m_bFlipSurfaceTangent && c1.LengthSquared() > 1e-24) {
        d2 = gkgu_VectorMirror(d2, c1);
        d3 = gkgu_VectorMirror(d3, c1);
        d4 = gkgu_VectorMirror(d4, c1);
    }
    derivatives.Add(d2);
    if (order >= 3)
        derivatives.Add(d3);
    if (order >= 4)
        derivatives.Add(d4);
    return 1000;
}

// Overwrites up to three leading entries of the corner lists and never lengthens them, so the
// lists must already have been filled, as the four-section constructor of GkBlendSurface does. A
// count of 5 writes three vectors, and a fourth stored entry keeps its value. Both checks come
// before the first write, so a refused call changes nothing. Null pointers are accepted with a
// count of 0.
long GkBlendSection::SetCrossDerivs(unsigned long count, GkVector3d* start, GkVector3d* end)
{
    unsigned long const n = count < 3 ? count : 3;
    if (n && (!start || !end)) {
        GKBLEND_REPORT(1007);
        return 1007;
    }
    if (m_aStartCrossDerivs.GetSize() < n || m_aEndCrossDerivs.GetSize() < n) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 0; i < n; ++i) {
        m_aStartCrossDerivs[i] = start[i];
        m_aEndCrossDerivs[i] = end[i];
    }
    return 1000;
}

int GkBlendSection::IsSpanAccurate(double, const GkTA<GkVector3d>&, double, GkTA<GkVector3d>&, const GkTA<double>&)
{
    return 1;
}

// Tests the section's 3D curve first and then, if that is no fillet and there is a surface, an iso
// curve through the middle of the surface. The return value covers both tests, while isFillet
// carries the result of the first one only. A section without 3D curve, or whose first test fails,
// gives 0.
int GkBlendSection::IsFilletSection(const GkContext& context, double tolerance, unsigned long& kind,
                                    int& isFillet) const
{
    if (!m_p3DCurve)
        return 0;
    double chord = 0.0, radius = 0.0, ratio = 1.0;
    if (m_p3DCurve->TestForFilletCrossSection(context, tolerance, isFillet, kind, chord, radius, ratio, nullptr) !=
        1000)
        return 0;
    if (isFillet)
        return 1;
    if (!m_pSurface)
        return 0;
    GkVector2d const mid = m_pSurface->GetNaturalUVDomain().Evaluate(0.5, 0.5);
    // The constant parameter of the iso curve, half way through the domain: for u in [0, 2] and v
    // in [0, 6], type 1 takes 3 and the others take 1.
    double const value = m_eParameterType == 1 ? mid.y : mid.x;
    GkBSplineCurve* iso = nullptr;
    m_pSurface->CreateIsoParametricCurve(context, m_eParameterType, value, 1e-12, iso, nullptr);
    // The creation's status is not looked at; a missing curve is what counts as failure. A curve
    // that was made belongs to this method and is deleted after the test.
    if (!iso)
        return 0;
    int local = 0;
    chord = 0.0;
    radius = 0.0;
    ratio = 1.0;
    iso->TestForFilletCrossSection(context, tolerance, local, kind, chord, radius, ratio, nullptr);
    delete iso;
    return local ? 1 : 0;
}

void GkBlendSection::Dump() const
{
    if (m_pUVCurve)
        m_pUVCurve->Dump();
    if (m_pSurface)
        m_pSurface->Dump();
    if (m_p3DCurve)
        m_p3DCurve->Dump();
}

// Debug drawing has no output in this system.
void GkBlendSection::Draw() const {}

// Builds the frame in which the corner derivatives are carried along the boundary. On a surface
// the x axis follows the path, z is the surface normal and y lies across. From a curve alone the
// axes need two derivatives at each corner, and z stays zero. The outputs are cleared first, so a
// section that can give no axes returns success with zero ones; ComputeCrossConstraints recognises
// that by the length of X * Y.
long GkBlendSection::ComputeFrameAt(double t, GkVector3d& point, GkVector3d& tangent, GkVector3d& xAxis,
                                    GkVector3d& yAxis, GkVector3d& zAxis, GkBlendSection*) const
{
    GkVector3d const zero(0.0, 0.0, 0.0);
    point = tangent = xAxis = yAxis = zAxis = zero;
    // Sense 2 runs the boundary backwards: t = 0.2 is evaluated at 0.8. my_path_at turns the
    // tangent as well, so that the x axis points the way t now runs.
    if (m_lSense == 2)
        t = 1.0 - t;
    if (m_pUVCurve && m_pSurface) {
        GkVector3d uvOut[2];
        GkVector3d su, sv, T;
        long status = my_path_at(*m_pUVCurve, *m_pSurface, m_lSense, t, uvOut, point, su, sv, T);
        if (status != 1000)
            return status;
        GkVector2d const uv(uvOut[0].x, uvOut[0].y);
        // Where the UV path stands still or the surface collapses along it, a surface derivative
        // stands in for the tangent, first su and then sv. If both are near zero too, the outcome
        // of Unitize below decides.
        if (T.LengthSquared() < 1e-24)
            T = su;
        if (T.LengthSquared() < 1e-24)
            T = sv;
        // Stored before T is normalised: the tangent output keeps its natural length, while the x
        // axis is the unit vector.
        tangent = T;
        status = T.Unitize();
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
        GkVector3d N;
        status = m_pSurface->EvaluateNormal(uv, 1, 1, N);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
        zAxis = N;
        // The order of the factors makes the frame right-handed. With N = (0, 0, 1) and T = (1, 0,
        // 0), Y is (0, 1, 0) and X * Y gives N back, which is what the callers rely on when they
        // form the third axis as X * Y.
        GkVector3d Y = N * T;
        status = Y.Unitize();
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
        yAxis = Y;
        xAxis = T;
        return 1000;
    }
    if (!m_p3DCurve)
        return 1000;
    GkVector3d out[2];
    long status = my_curve_at(*m_p3DCurve, t, 1, out);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    point = out[0];
    tangent = out[1];
    // With fewer than two derivatives at either corner there is no second direction to build axes
    // from. The point and the curve's own derivative are returned with zero axes, as success.
    if (m_aStartCrossDerivs.GetSize() < 2 || m_aEndCrossDerivs.GetSize() < 2)
        return 1000;
    GkVector3d g = m_lSense == 2 ? -out[1] : out[1];
    // Where the curve stands still, the tangent is replaced by the sum of the unit normals to the
    // first two derivatives at each corner. Unit vectors are summed so that neither corner
    // outweighs the other by the size of its derivatives.
    if (g.LengthSquared() < 1e-24)
        g = my_unit_or_zero(m_aStartCrossDerivs[0] * m_aStartCrossDerivs[1]) +
            my_unit_or_zero(m_aEndCrossDerivs[0] * m_aEndCrossDerivs[1]);
    tangent = g;
    status = g.Unitize();
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    // The y axis is perpendicular to the tangent and to the second derivative at each corner, the
    // two corners weighing equally. If one corner's product vanishes the other decides alone; if
    // the two cancel, Unitize's status tells whether there is an axis.
    GkVector3d Y = my_unit_or_zero(m_aStartCrossDerivs[1] * g) + my_unit_or_zero(m_aEndCrossDerivs[1] * g);
    status = Y.Unitize();
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    xAxis = g;
    yAxis = Y;
    return 1000;
}

// Expresses world vectors in the frame at t by projecting them on its axes; local needs room for
// count vectors. With X = (0, 1, 0), Y = (-1, 0, 0) and so W = (0, 0, 1), the vector (2, 3, 4)
// becomes (3, -2, 4). A frame without axes gives zero components and still success.
long GkBlendSection::ComputeLocalFrameVectors(double t, unsigned long count, GkVector3d* vectors, GkVector3d* local)
{
    GkVector3d P, T, X, Y, Z;
    long const status = ComputeFrameAt(t, P, T, X, Y, Z, nullptr);
    if (status != 1000)
        return status;
    // The third axis is formed anew instead of using Z, because a frame from a curve alone leaves
    // Z at zero.
    GkVector3d const W = X * Y;
    for (unsigned long i = 0; i < count; ++i)
        local[i] = GkVector3d(X.Dot(vectors[i]), Y.Dot(vectors[i]), W.Dot(vectors[i]));
    return 1000;
}

// Converts the start derivatives in the frame at t = 0 and the end derivatives in the frame at t =
// 1. ComputeLocalFrameDerivatives reads only these converted lists, so this has to be repeated
// after every change of the corner derivatives, SetCrossDerivs included. The end list may be
// longer than the start list, its surplus being ignored, but not shorter.
long GkBlendSection::ComputeLocalStartEndInFrame()
{
    unsigned long const n = m_aStartCrossDerivs.GetSize();
    if (m_aEndCrossDerivs.GetSize() < n) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    m_aLocalStartDerivs.SetSize(n);
    m_aLocalEndDerivs.SetSize(n);
    // Leaves before the address of element 0 is taken from an empty list.
    if (n == 0)
        return 1000;
    long status = ComputeLocalFrameVectors(0.0, n, &m_aStartCrossDerivs[0], &m_aLocalStartDerivs[0]);
    if (status == 1000)
        status = ComputeLocalFrameVectors(1.0, n, &m_aEndCrossDerivs[0], &m_aLocalEndDerivs[0]);
    return status;
}

// Interpolates the corner derivatives linearly in world axes: (0, 0, 2) at the start and (0, 0, 6)
// at the end give (0, 0, 3) at t = 0.25. The local start list limits the count too, so the result
// is empty until ComputeLocalStartEndInFrame has run.
long GkBlendSection::ComputeGlobalDerivatives(double t, GkTA<GkVector3d>& derivatives) const
{
    unsigned long n = m_aLocalStartDerivs.GetSize();
    if (m_aStartCrossDerivs.GetSize() < n)
        n = m_aStartCrossDerivs.GetSize();
    if (m_aEndCrossDerivs.GetSize() < n)
        n = m_aEndCrossDerivs.GetSize();
    derivatives.SetSize(n);
    for (unsigned long i = 0; i < n; ++i)
        derivatives[i] = m_aStartCrossDerivs[i] + t * (m_aEndCrossDerivs[i] - m_aStartCrossDerivs[i]);
    return 1000;
}

// Interpolates the components in the frame rather than the world vectors. Once the caller
// recombines them with the axes at t, the derivative turns with the boundary, where
// ComputeGlobalDerivatives would cut straight across a bend.
long GkBlendSection::ComputeLocalFrameDerivatives(double t, GkTA<GkVector3d>& derivatives) const
{
    unsigned long n = m_aLocalStartDerivs.GetSize();
    if (m_aLocalEndDerivs.GetSize() < n)
        n = m_aLocalEndDerivs.GetSize();
    derivatives.SetSize(n);
    for (unsigned long i = 0; i < n; ++i)
        derivatives[i] = m_aLocalStartDerivs[i] + t * (m_aLocalEndDerivs[i] - m_aLocalStartDerivs[i]);
    return 1000;
}

// Corner lists shorter than four vectors carry no higher derivatives: they
// give zero vectors instead of reading past the lists.
long GkBlendSection::ComputeCrossConstraints(double t, int appendConstraints, GkTA<GkVector3d>& points,
                                             GkTA<GkVector3d>& firstDerivs, GkTA<GkVector3d>& higherDerivs,
                                             GkBlendSection* other) const
{
    GkVector3d P, T, X, Y, Z;
    long status = ComputeFrameAt(t, P, T, X, Y, Z, other);
    if (status != 1000)
        return status;
    GkVector3d const J = X * Y;
    GkVector3d const zero(0.0, 0.0, 0.0);
    GkTA<GkVector3d> K(0, nullptr, 0);
    if (J.LengthSquared() >= 1e-24)
        ComputeLocalFrameDerivatives(t, K);
    // No axes, or no converted corner derivatives: the point goes in with a zero derivative and no
    // higher ones. This happens whatever appendConstraints says.
    if (J.LengthSquared() < 1e-24 || K.GetSize() == 0) {
        points.Add(P);
        firstDerivs.Add(zero);
        return 1000;
    }
    GkTA<GkVector3d> G(0, nullptr, 0);
    ComputeGlobalDerivatives(t, G);
    // Takes the component along the normal out, so that the first derivative lies in the tangent
    // plane. With Z = (0, 0, 1) and G[0] = (1, 2, 5), Z * G[0] is (-2, 1, 0) and the product with
    // Z again gives (1, 2, 0).
    GkVector3d const D1 = G.GetSize() ? (Z * G[0]) * Z : zero;
    if (!appendConstraints)
        return 1000;
    if (!m_pUVCurve || !m_pSurface) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    GkVector3d uvOut[2];
    status = my_curve_at(*m_pUVCurve, t, 1, uvOut);
    GkVector3d S;
    if (status == 1000)
        status = m_pSurface->EvaluatePoint(GkVector2d(uvOut[0].x, uvOut[0].y), S);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    points.Add(S);
    firstDerivs.Add(D1);
    // The higher corner derivatives are carried in the frame: their local
    // components recombined with the axes at t.
    GkVector3d D[3];
    // Entry 0 of K is the first derivative, which D1 already supplies, so the loop starts at 1 and
    // D[0] receives the second derivative.
    for (unsigned long k = 1; k <= 3; ++k)
        D[k - 1] = k < K.GetSize() ? X * K[k].x + Y * K[k].y + J * K[k].z : zero;
    // The number of derivatives past the first one that this boundary type asks for. Other types
    // add nothing to higherDerivs, so its length may differ from that of points.
    unsigned long const higher = m_eCrossBoundaryType == GK_CROSS_BOUNDARY_SECOND  ? 1
                                 : m_eCrossBoundaryType == GK_CROSS_BOUNDARY_THIRD ? 2
                                 : m_eCrossBoundaryType == GK_CROSS_BOUNDARY_FOURTH ? 3
                                                                                     : 0;
    for (unsigned long k = 0; k < higher; ++k)
        higherDerivs.Add(D[k]);
    return 1000;
}

// Point and up to three cross derivatives at t, scaled by the section's tangent scale. Outputs
// that the boundary type does not ask for, or that the constraints do not provide, stay at the
// zero vectors set at the start.
long GkBlendSection::ComputeCrossDerivs(double t, GkVector3d& point, GkVector3d& d1, GkVector3d& d2,
                                        GkVector3d& d3) const
{
    GkVector3d const zero(0.0, 0.0, 0.0);
    point = d1 = d2 = d3 = zero;
    if (!(m_pUVCurve && m_pSurface) && m_p3DCurve &&
        (m_aStartCrossDerivs.GetSize() < 2 || m_aEndCrossDerivs.GetSize() < 2)) {
        // A curve alone without corner derivatives has a frame of no axes:
        // ComputeCrossConstraints gives its point and a zero derivative,
        // worked out here straight from the curve as ComputeFrameAt does.
        // Only the point is read of the curve's evaluation with its first
        // derivative: a curve of the B-spline type itself gives that point
        // without making the derivative.
        if (m_lSense == 2)
            t = 1.0 - t;
        GkVector3d out[2];
        long const status =
            typeid(*m_p3DCurve) == typeid(GkBSplineCurve)
                ? gkbcurv_EvaluateFirstOrderPoint(*m_p3DCurve, m_p3DCurve->GetNaturalInterval().Evaluate(t), 0, out[0])
                : my_curve_at(*m_p3DCurve, t, 1, out);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
        point = out[0];
        d1 = zero * m_dTangentScale;
        return 1000;
    }
    // One stack array divided into three lists of four. A call of ComputeCrossConstraints adds at
    // most one point, one first derivative and three higher ones, so none of the lists outgrows
    // its part.
    GkVector3d buffers[12];
    GkTA<GkVector3d> points(4, buffers, 0), firsts(4, buffers + 4, 0), highers(4, buffers + 8, 0);
    long const status = ComputeCrossConstraints(t, 1, points, firsts, highers, nullptr);
    if (status != 1000)
        return status;
    // Each order takes one more factor of the scale, as a change of parameter speed demands: with
    // a scale of 2, d1 doubles, d2 grows fourfold and d3 eightfold.
    double const s = m_dTangentScale;
    if (points.GetSize())
        point = points[0];
    if (firsts.GetSize())
        d1 = firsts[0] * s;
    if (m_eCrossBoundaryType >= GK_CROSS_BOUNDARY_SECOND && m_eCrossBoundaryType <= GK_CROSS_BOUNDARY_FOURTH &&
        highers.GetSize() >= 1)
        d2 = highers[0] * (s * s);
    // A FOURTH section also delivers highers[2], which is left unread, since this method returns
    // derivatives up to the third order only.
    if ((m_eCrossBoundaryType == GK_CROSS_BOUNDARY_THIRD || m_eCrossBoundaryType == GK_CROSS_BOUNDARY_FOURTH) &&
        highers.GetSize() >= 2)
        d3 = highers[1] * (s * s * s);
    return 1000;
}

namespace {

// The corner derivatives carried to t in the frame X, Y, W; zero vectors past
// the lists.
void my_carried(const GkTA<GkVector3d>& K, const GkVector3d& X, const GkVector3d& Y, const GkVector3d& W,
                GkVector3d V[4])
{
    // All four entries are written, so callers may read V[k + 1] for up to three higher
    // derivatives whatever the length of K. A K[k] of (1, 2, 0) becomes X + 2 * Y.
    for (unsigned long k = 0; k < 4; ++k)
        V[k] = k < K.GetSize() ? X * K[k].x + Y * K[k].y + W * K[k].z : GkVector3d(0.0, 0.0, 0.0);
}

// How many derivatives past the first one a numeric kind asks for: 5 gives 2, so the loops append
// D[0] and D[1]. Any other value than 4, 5 or 6 gives 0.
unsigned long my_higher_count(unsigned long kind)
{
    return kind == 4 ? 1 : kind == 5 ? 2 : kind == 6 ? 3 : 0;
}

} // namespace

// A section without surface has no cross direction to offer: refused (1001).
long GkBlendSection::ComputeIsoCrossConstraints(double t, unsigned long kind, const GkVector2d& uv,
                                                GkTA<GkVector3d>& points, GkTA<GkVector3d>& firstDerivs,
                                                GkTA<GkVector3d>& higherDerivs)
{
    if (!m_pSurface) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    GkVector3d S, Su, Sv;
    long status = m_pSurface->Evaluate1stDerivatives(uv, 1, 1, S, Su, Sv);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    // Added before the frame and the higher derivatives are worked out, so a later failure returns
    // with this point in the list but without its derivatives. A caller has to discard the lists
    // on an error.
    points.Add(S);
    // The derivative that crosses the boundary: along u for type 0, along v otherwise, the same
    // choice that EvaluateDerivSurface makes.
    GkVector3d M = m_eParameterType == 0 ? Su : Sv;
    unsigned long const higher = my_higher_count(kind);
    GkVector3d const zero(0.0, 0.0, 0.0);
    // Where the surface collapses in the crossing direction there is nothing to normalise. Zero
    // vectors are added in the usual number, so that the lists keep in step with those of other
    // points.
    if (M.LengthSquared() < 1e-24) {
        firstDerivs.Add(zero);
        for (unsigned long k = 0; k < higher; ++k)
            higherDerivs.Add(zero);
        return 1000;
    }
    M.Unitize();
    GkVector3d P, T, X, Y, Z;
    status = ComputeFrameAt(t, P, T, X, Y, Z, nullptr);
    if (status != 1000)
        return status;
    GkTA<GkVector3d> K(0, nullptr, 0);
    ComputeLocalFrameDerivatives(t, K);
    GkVector3d V[4];
    my_carried(K, X, Y, X * Y, V);
    // The direction comes from the surface's iso line and the length from the carried corner
    // derivative. The sign test then turns it to the side on which the corner derivative points.
    M = M * V[0].Length();
    if (M.Dot(V[0]) < 0.0)
        M = -M;
    // Fades from the corner derivative to the iso direction over the first third and back over the
    // last. At t = 0 the weight w is 0 and the result is V[0] itself, at t = 1/6 both count half,
    // and between 1/3 and 2/3 only the surface's direction counts. Without the fade the derivative
    // would jump where two boundaries meet.
    if (t < 1.0 / 3.0) {
        double const w = 3.0 * t;
        M = w * M + (1.0 - w) * V[0];
    } else if (t > 2.0 / 3.0) {
        double const w = 3.0 * (1.0 - t);
        M = w * M + (1.0 - w) * V[0];
    }
    firstDerivs.Add(M);
    if (!higher)
        return 1000;
    GkVector2d d;
    // Brings the finished first derivative back into the UV plane, so that the higher derivatives
    // are taken along the direction and speed M has after fading, not along the plain iso line.
    status = m_pSurface->DropVectors(uv, 1, 1, 1, &M, &d);
    GkVector3d D[3];
    if (status == 1000)
        status = m_pSurface->ComputeHigherOrderDerivs(uv, d, D[0], &D[1], &D[2]);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    for (unsigned long k = 0; k < higher; ++k) {
        GkVector3d value = D[k];
        if (t < 1.0 / 3.0) {
            double const w = 3.0 * t;
            value = w * value + (1.0 - w) * V[k + 1];
        }
        higherDerivs.Add(value);
    }
    return 1000;
}

// A section without UV curve and surface has no tangent plane: refused
// (1001).
long GkBlendSection::ComputeSectionCrossConstraints(double t, const GkVector3d& planeNormal,
                                                    GkTA<GkVector3d>& points, GkTA<GkVector3d>& firstDerivs,
                                                    GkTA<GkVector3d>& higherDerivs) const
{
    // The cross direction here is the one lying both in the surface's tangent plane and in a given
    // section plane. The corner derivatives contribute only its length and side.
    if (!m_pUVCurve || !m_pSurface) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    GkVector3d P, T, X, Y, Z;
    long status = ComputeFrameAt(t, P, T, X, Y, Z, nullptr);
    if (status != 1000)
        return status;
    GkTA<GkVector3d> K(0, nullptr, 0);
    ComputeLocalFrameDerivatives(t, K);
    GkVector3d V[4];
    my_carried(K, X, Y, X * Y, V);
    GkVector3d uvOut[2];
    status = my_curve_at(*m_pUVCurve, t, 1, uvOut);
    GkVector2d const uv(uvOut[0].x, uvOut[0].y);
    GkVector3d S, N, L, Q;
    // From here on each step runs only if those before it succeeded, and one report after the
    // chain covers them all. The point is already in the list when a later step fails.
    if (status == 1000)
        status = m_pSurface->EvaluatePoint(uv, S);
    if (status == 1000)
        points.Add(S);
    if (status == 1000)
        status = m_pSurface->EvaluateNormal(uv, 1, 1, N);
    // Both planes pass through S, so Q is the direction of their common line. With N = (0, 0, 1)
    // and planeNormal = (0, 1, 0) it runs along x. Its sign is arbitrary, hence the turn towards
    // V[0]; the two planes must not be parallel.
    if (status == 1000)
        status = gkgu_IntersectTwoPlanes(S, N, S, planeNormal, L, Q);
    if (status == 1000 && Q.Dot(V[0]) < 0.0)
        Q = -Q;
    if (status == 1000)
        status = Q.Unitize();
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    GkVector3d D1 = Q * V[0].Length();
    firstDerivs.Add(D1);
    unsigned long const higher = m_eCrossBoundaryType == GK_CROSS_BOUNDARY_SECOND  ? 1
                                 : m_eCrossBoundaryType == GK_CROSS_BOUNDARY_THIRD ? 2
                                 : m_eCrossBoundaryType == GK_CROSS_BOUNDARY_FOURTH ? 3
                                                                                     : 0;
    if (!higher)
        return 1000;
    GkVector2d d;
    // As in ComputeIsoCrossConstraints, the world vector is turned into a UV direction first, so
    // that the higher derivatives belong to exactly the first derivative already added.
    status = m_pSurface->DropVectors(uv, 1, 1, 1, &D1, &d);
    GkVector3d D[3];
    if (status == 1000)
        status = m_pSurface->ComputeHigherOrderDerivs(uv, d, D[0], &D[1], &D[2]);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    for (unsigned long k = 0; k < higher; ++k)
        higherDerivs.Add(D[k]);
    return 1000;
}

// The third row needs six control points across the boundary to move; a
// surface with fewer than three rows in the other direction keeps its third
// row (there is none) and one with fewer than two is left alone.
long GkBlendSection::ForceTangency(GkBSplineSurface* surface, GkSurfParamType direction, int side)
{
    // Without a UV curve, a surface beside the boundary or a surface to change there is no tangent
    // plane to impose. That counts as success with nothing done.
    if (!m_pUVCurve || !m_pSurface || !surface)
        return 1000;
    // n counts the control points along the boundary and m the rows across it. The corner columns
    // stay fixed, so at least three columns are needed for one to move.
    unsigned long const n = surface->GetNumberControlPoints(direction);
    unsigned long const m = surface->GetNumberControlPoints(direction == 0 ? 1 : 0);
    if (n < 3 || m < 2)
        return 1000;
    // Rows 0, 1 and 2 for a nonzero side, otherwise the last three counted inwards: with m = 5
    // these are 4, 3 and 2. Row r0 lies on the boundary and is read but never moved.
    unsigned long const r0 = side ? 0 : m - 1;
    unsigned long const r1 = side ? 1 : m - 2;
    bool const third = m >= 3;
    unsigned long const r2 = side ? 2 : (m >= 3 ? m - 3 : 0);
    // Translates column along and row across the boundary into the surface's own index pair, so
    // that the loop below serves both directions.
    auto at = [direction](unsigned long column, unsigned long row, unsigned long& i, unsigned long& j) {
        if (direction == 0) {
            i = column;
            j = row;
        } else {
            i = row;
            j = column;
        }
    };
    // Leaves out the first and last column, whose points belong to the corners shared with the
    // other boundaries. With n = 5 the columns 1, 2 and 3 start from t = 0.25, 0.5 and 0.75.
    for (unsigned long c = 1; c + 1 < n; ++c) {
        double const t = (double)c / (double)(n - 1);
        unsigned long i0, j0, i1, j1, i2, j2;
        at(c, r0, i0, j0);
        at(c, r1, i1, j1);
        at(c, r2, i2, j2);
        GkVector3d P0, P1, P2;
        double w0 = 1.0, w1 = 1.0, w2 = 1.0;
        long status = surface->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i0, j0, P0, w0);
        if (status == 1000)
            status = surface->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i1, j1, P1, w1);
        if (status == 1000 && third)
            status = surface->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i2, j2, P2, w2);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
        GkExtent1d const interval = m_pUVCurve->GetNaturalInterval();
        double param = interval.Evaluate(t);
        if (m_p3DCurve) {
            // The foot of P0 on the boundary: the 3D curve shares the UV
            // curve's parameterisation.
            int found = 0;
            double foot = param, distance = 0.0;
            if (m_p3DCurve->DropPoint(m_p3DCurve->GetNaturalInterval(), P0, nullptr, 1e-9, &param, found, foot,
                                      distance) == 1000 &&
                found)
                param = interval.Evaluate((foot - m_p3DCurve->GetNaturalInterval().GetMin()) /
                                          (m_p3DCurve->GetNaturalInterval().GetLength() > 0.0
                                               ? m_p3DCurve->GetNaturalInterval().GetLength()
                                               : 1.0));
        }
        GkVector3d uvPoint;
        status = m_pUVCurve->EvaluatePoint(param, uvPoint);
        GkVector3d N;
        if (status == 1000)
            status = m_pSurface->EvaluateNormal(GkVector2d(uvPoint.x, uvPoint.y), 1, 1, N);
        double s = 0.0;
        // Finds how far P1 must go along the normal to reach the tangent plane through P0. With P0
        // at the origin, N = (0, 0, 1) and P1 = (1, 0, 0.3), s is -0.3 and the point lands at (1,
        // 0, 0). Moving along N leaves its position within the plane unchanged.
        if (status == 1000)
            status = gkgu_LinePlaneIntersect(P1, N, P0, N, s);
        if (status == 1000)
            status = surface->SetControlPoint(GK_POINT_FORM_EUCLIDEAN, i1, j1, P1 + s * N, 1.0);
        // The third row follows by half the distance, which softens the step between the moved row
        // and the untouched ones behind it. The two outermost columns at each end are left out:
        // with n = 7 only the columns 2, 3 and 4 move.
        if (status == 1000 && third && c >= 2 && c + 3 <= n)
            status = surface->SetControlPoint(GK_POINT_FORM_EUCLIDEAN, i2, j2, P2 + (0.5 * s) * N, 1.0);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// ---- options ------------------------------------------------------------------

// The four option fields without a default (orientation switches, continuity,
// option word) are left to the builder that sets them; they start at zero here
// so that a copy never reads an indeterminate value.
GkAdvancedSurfacing::GkAdvancedSurfacing(double tolerance_, double angleTolerance_, double tolerance3_,
                                         double tolerance4_)
    : surfaceInterpolation(GK_SURFACE_INTERPOLATION_DEFAULT), numberRailSteps(0), numberProfileSteps(0),
      tolerance(tolerance_), angleThreshold(15.0), angleTolerance(angleTolerance_), tolerance3(tolerance3_),
      tolerance4(tolerance4_), maxSubdivisionLevel(6), blendDegree(1), railUsage(0), syncronizeDivisions(0),
      autoOrientCurves(0), autoOrientTangents(0), continuity(0), optionWord(0)
{
}

GkAdvancedSurfacing::GkAdvancedSurfacing(const GkAdvancedSurfacing& other) = default;

GkAdvancedSurfacing::~GkAdvancedSurfacing() {}

// Starts from neutral shape values: factor and scales are 1.0, twists and bulge 0.0, and the
// two-sided blend is off.
GkEdgeEdgeBlend::GkEdgeEdgeBlend()
    : continuity(1), tolerance(0.0), angleTolerance(2.0), interpolationMode(0), factor(1.0), twist1(0.0),
      twist2(0.0), scale1(1.0), scale2(1.0), twoSided(0), middleBulge(0.0), startSize(10.0), endSize(10.0)
{
}

// ---- the blend-surface object -------------------------------------------------

GkBlendSurface::GkBlendSurface(double tolerance_, double angleTolerance_, double tolerance3_, double tolerance4_)
    : GkAdvancedSurfacing(tolerance_, angleTolerance_, tolerance3_, tolerance4_), section3(nullptr),
      section4(nullptr), section1(nullptr), section2(nullptr), spineCurve(nullptr), crossConstraintFlag(0),
      gordonOrderFlag(0), proportionalBlending(1), blendFlag(0), preventInflection(0), parameterList(0, nullptr, 0),
      profileCurves(0, nullptr, 0), crossCurves(0, nullptr, 0), blendType(0), twoSidedBlend(0),
      twoSidedMiddleBulge(0.0), twoSidedStartSize(10.0), twoSidedEndSize(10.0), fadeOutTwoSided(0),
      fadeOutReversed(0), fadeOutShape1(0.0), fadeOutShape2(0.0), m_bFourthDegenerate(0), m_aAlignedCurves(0, nullptr, 0)
{
    numberRailSteps = 0;
    numberProfileSteps = 0;
    // Replaces the 6 set by the base class. The constructor taking four sections has no such line
    // and keeps 6.
    maxSubdivisionLevel = 8;
    SetSurfaceInterpolation(GK_SURFACE_INTERPOLATION_DEFAULT);
}

// Without all four sections there are no corners to exchange: a first
// section with a surface and a missing other section leaves every list as
// it was.
GkBlendSurface::GkBlendSurface(GkBlendSection* s1, GkBlendSection* s2, GkBlendSection* s3, GkBlendSection* s4,
                               double tolerance_, double angleTolerance_, double tolerance3_, double tolerance4_)
    : GkAdvancedSurfacing(tolerance_, angleTolerance_, tolerance3_, tolerance4_), section3(s3), section4(s4),
      section1(s1), section2(s2), spineCurve(nullptr), crossConstraintFlag(0), gordonOrderFlag(0),
      proportionalBlending(1), blendFlag(0), preventInflection(0), parameterList(0, nullptr, 0),
      profileCurves(0, nullptr, 0), crossCurves(0, nullptr, 0), blendType(0), twoSidedBlend(0),
      twoSidedMiddleBulge(0.0), twoSidedStartSize(10.0), twoSidedEndSize(10.0), fadeOutTwoSided(0),
      fadeOutReversed(0), fadeOutShape1(0.0), fadeOutShape2(0.0), m_bFourthDegenerate(0), m_aAlignedCurves(0, nullptr, 0)
{
    // Only the first section is asked for its surface; the others need merely exist. On this early
    // return the corner lists, the local derivatives and the degenerate flag keep their initial
    // state.
    if (!s1 || !s1->GetSurface() || !s2 || !s3 || !s4)
        return;
    // One corner exchange: the derivatives of one section at its end t become the cross
    // derivatives of the section it meets there. Sections 1 and 2 run from section 3 to section 4,
    // so section 3 at t = 0 crosses the start of section 1 and at t = 1 the start of section 2.
    // Eight entries cover four corners seen from both sides.
    struct Exchange {
        GkBlendSection* evaluated;
        double t;
        GkTA<GkVector3d>* target;
    } const table[8] = {
        {s3, 0.0, &s1->m_aStartCrossDerivs}, {s1, 0.0, &s3->m_aStartCrossDerivs},
        {s4, 0.0, &s1->m_aEndCrossDerivs},   {s1, 1.0, &s4->m_aStartCrossDerivs},
        {s3, 1.0, &s2->m_aStartCrossDerivs}, {s2, 0.0, &s3->m_aEndCrossDerivs},
        {s4, 1.0, &s2->m_aEndCrossDerivs},   {s2, 1.0, &s4->m_aEndCrossDerivs},
    };
    for (auto const& e : table) {
        GkVector3d point;
        GkTA<GkVector3d> derivs(0, nullptr, 0);
        // A failed evaluation is reported but does not stop the exchange. The target list is
        // replaced all the same by whatever derivatives came back, possibly none, and shorter
        // lists later lead to zero derivatives.
        long const status = e.evaluated->Evaluate(e.t, 4, point, derivs, nullptr);
        if (status != 1000)
            GKBLEND_REPORT(status);
        e.target->SetSize(0);
        e.target->Append(derivs);
    }
    // The limit is a hundredth of the surface tolerance, much wider than the 1e-12 used below for
    // leaving out frames. A fourth curve may therefore be flagged here and still get its local
    // derivatives.
    if (s4->Get3DCurve() && s4->Get3DCurve()->IsDegenerate(tolerance / 100.0))
        m_bFourthDegenerate = 1;
    // Has to follow the exchange, since the conversion reads the corner lists of each section. A
    // section whose 3D curve has shrunk to a point is left out: its local lists stay empty, and
    // ComputeCrossConstraints then answers with the point and a zero derivative. The status of
    // each conversion is not looked at.
    GkBlendSection* const order[4] = {s2, s1, s3, s4};
    for (GkBlendSection* s : order)
        if (s->Get3DCurve() && !s->Get3DCurve()->IsDegenerate(1e-12))
            s->ComputeLocalStartEndInFrame();
}

// Copies the options but none of the pointers or lists. This object deletes the curves in its
// lists, so sharing them would delete each curve twice. The sections, the spine, the two-sided
// settings and the fade settings also start from their defaults and have to be set again on the
// copy.
GkBlendSurface::GkBlendSurface(const GkBlendSurface& other)
    : GkAdvancedSurfacing(other), section3(nullptr), section4(nullptr), section1(nullptr), section2(nullptr),
      spineCurve(nullptr), crossConstraintFlag(other.crossConstraintFlag), gordonOrderFlag(other.gordonOrderFlag),
      proportionalBlending(other.proportionalBlending), blendFlag(other.blendFlag),
      preventInflection(other.preventInflection), parameterList(0, nullptr, 0), profileCurves(0, nullptr, 0),
      crossCurves(0, nullptr, 0), blendType(other.blendType), twoSidedBlend(0), twoSidedMiddleBulge(0.0),
      twoSidedStartSize(10.0), twoSidedEndSize(10.0), fadeOutTwoSided(0), fadeOutReversed(0), fadeOutShape1(0.0),
      fadeOutShape2(0.0), m_bFourthDegenerate(0), m_aAlignedCurves(0, nullptr, 0)
{
}

// The sections and the spine are not deleted, as they belong to the caller. The aligned curves are
// those made for sections that only borrow their geometry; such a section still points at its
// curve, so it must not be used after this object is gone.
GkBlendSurface::~GkBlendSurface()
{
    CleanCurves();
    for (unsigned long i = 0; i < m_aAlignedCurves.GetSize(); ++i)
        delete m_aAlignedCurves[i];
}

// Every curve put in these two lists belongs to this object from then on. Emptying the lists after
// the deletion makes a second call harmless, which matters because the destructor calls this too.
void GkBlendSurface::CleanCurves()
{
    for (unsigned long i = 0; i < profileCurves.GetSize(); ++i)
        delete profileCurves[i];
    profileCurves.SetSize(0);
    for (unsigned long i = 0; i < crossCurves.GetSize(); ++i)
        delete crossCurves[i];
    crossCurves.SetSize(0);
}

namespace {

// A curve's knot vector as one compares it: degree, rationality, distinct
// knots and multiplicities.
struct my_knot_vector {
    unsigned long degree = 0;
    int rational = 0;
    GkTA<double> knots{0, nullptr, 0};
    GkTA<unsigned long> mults{0, nullptr, 0};
    bool Read(const GkBSplineCurve& c)
    {
        degree = c.GetDegree();
        rational = c.IsRational();
        return c.GetKnots(knots, &mults) == 1000;
    }
    // How the curve's knot vector, read as Read reads it, compares with this
    // one, without building its lists: 1 equal, 0 not, -1 unreadable. Its
    // rationality goes to otherRational.
    int Compare(const GkBSplineCurve& c, int& otherRational) const
    {
        // Read and Compare must judge alike, because my_sync_fresh_profiles mixes their results:
        // the first profile is read into lists, the others are only compared against them.
        unsigned long const otherDegree = c.GetDegree();
        otherRational = c.IsRational();
        qd_curve const* record = c.GetQdNurbPointer();
        if (!record) {
            // Unreadable: the reading reports it.
            GkTA<double> k(0, nullptr, 0);
            GkTA<unsigned long> m(0, nullptr, 0);
            (void)c.GetKnots(k, &m);
            return -1;
        }
        return CompareRecord(otherDegree, otherRational, record);
    }
    // The same of a curve record, read as the curve holding it reads its own.
    int CompareRecord(const qd_curve& record) const
    {
        return CompareRecord((unsigned long)record.degree, gk_record_is_rational(&record), &record);
    }
    int CompareRecord(unsigned long otherDegree, int otherRational, qd_curve const* record) const
    {
        // Different degree or rationality settles the matter before any knot is looked at. Unequal
        // list lengths here mean that this vector was not read completely.
        if (otherDegree != degree || otherRational != rational || knots.GetSize() != mults.GetSize())
            return 0;
        qd_knotvector const* kv = record->knotvector;
        // A record without knots matches only a vector that has none either. Since last is the
        // index of the last knot, the value 0 still stands for one knot.
        if (!kv || !kv->knots || kv->last < 0)
            return knots.GetSize() == 0 ? 1 : 0;
        // Distinct knots as the reading groups them: a knot within 1e-12 of
        // the group's first one joins its group.
        double const* U = kv->knots;
        // Walks the stored knots and closes a group each time a new value begins. For 0, 0, 0, 0,
        // 1, 1, 1, 1 the first 1 closes the group of value 0 and count 4, which has to equal
        // knots[0] and mults[0] exactly; the tolerance serves only for grouping.
        unsigned long group = 0;
        double kept = U[0];
        unsigned long count = 1;
        for (int i = 1; i <= kv->last; ++i) {
            // Measured from the first knot of the group, not from the one before, so that small
            // steps cannot add up: of 0, 0.8e-12 and 1.6e-12 the third starts a new group.
            if (std::fabs(kept - U[i]) < 1e-12) {
                ++count;
                continue;
            }
            if (group >= knots.GetSize() || knots[group] != kept || mults[group] != count)
                return 0;
            ++group;
            kept = U[i];
            count = 1;
        }
        // The last group has no following knot to close it and is checked here. The test on the
        // group count then rejects a curve whose knots match only the beginning of this vector.
        if (group >= knots.GetSize() || knots[group] != kept || mults[group] != count)
            return 0;
        return group + 1 == knots.GetSize() ? 1 : 0;
    }
    // Compares without tolerance: knots that differ in the last bit count as different vectors.
    bool operator==(const my_knot_vector& o) const
    {
        if (degree != o.degree || rational != o.rational || knots.GetSize() != o.knots.GetSize() ||
            mults.GetSize() != o.mults.GetSize())
            return false;
        for (unsigned long j = 0; j < knots.GetSize(); ++j)
            if (knots[j] != o.knots[j] || mults[j] != o.mults[j])
                return false;
        return true;
    }
};

// A refining skin adds profiles to a list already brought onto one knot
// vector: only the new ones, with the first, need synchronising. Curves on
// the first one's knot vector add no knot to the merge and keep theirs, so
// when the new ones land on that vector the whole list is as a complete
// synchronisation would leave it. Done on copies: any other outcome leaves
// the list untouched for the complete synchronisation. 1: the list shares
// one knot vector now; 0: it did already; -1: it needs the complete one.
int my_sync_fresh_profiles(GkTA<GkBSplineCurve*>& curves)
{
    unsigned long const count = curves.GetSize();
    my_knot_vector first;
    // Rational profiles are left to the complete synchronisation, as is a list whose first curve
    // is missing or cannot be read, since all the others are measured against it.
    if (count == 0 || !curves[0] || !first.Read(*curves[0]) || first.rational)
        return -1;
    // The comparison is a function of the degree, the rationality and the
    // knots as stored: a curve storing the first one's knots to the bit
    // compares as the first one does, without grouping them again.
    qd_curve const* const firstRecord = curves[0]->GetQdNurbPointer();
    int firstRational = 0;
    int const firstSame = first.Compare(*curves[0], firstRational);
    // A comparison byte by byte of the last + 1 stored knots. Equal values with different bits,
    // such as 0.0 and -0.0, fail it, which costs only the slower Compare below and never changes
    // the answer.
    auto const stores_first_knots = [firstRecord](qd_curve const* record) {
        qd_knotvector const* a = firstRecord ? firstRecord->knotvector : nullptr;
        qd_knotvector const* b = record ? record->knotvector : nullptr;
        return a && b && a->knots && b->knots && a->last >= 0 && a->last == b->last &&
               record->degree == firstRecord->degree &&
               std::memcmp(a->knots, b->knots, sizeof(double) * ((size_t)a->last + 1)) == 0;
    };
    std::vector<unsigned long> fresh;
    for (unsigned long i = 1; i < count; ++i) {
        int otherRational = 0;
        int same = -1;
        // The rationality is read within the condition because the stored knots say nothing about
        // it. If it differs from the first curve's, the Compare branch decides and reads it again.
        if (curves[i] && stores_first_knots(curves[i]->GetQdNurbPointer()) &&
            (otherRational = curves[i]->IsRational()) == firstRational)
            same = firstSame;
        else if (curves[i])
            same = first.Compare(*curves[i], otherRational);
        if (same < 0 || otherRational)
            return -1;
        if (!same)
            fresh.push_back(i);
    }
    if (fresh.empty())
        return 0;
    // When every profile but the first is off the vector, the short way would take in the whole
    // list and save nothing. With four profiles, three fresh ones go to the complete
    // synchronisation, while one or two are handled here.
    if (fresh.size() + 1 >= count)
        return -1;
    // The synchronisation is made on workspace copies of the curves, which
    // take its results only when all of them land on the first's vector.
    GkTA<GkBSplineCurve*> set(0, nullptr, 0);
    // The first curve leads the set, as its vector is the one the results are tested against. The
    // profiles already on that vector stay out, which is where the work is saved.
    set.Add(curves[0]);
    for (unsigned long i : fresh)
        set.Add(curves[i]);
    int kept = 0;
    long const status = gk_sync_knots_onto_first(
        set, 1e-8, [&first](const qd_curve& result) { return first.CompareRecord(result) == 1; }, kept);
    return status == 1000 && kept ? 1 : -1;
}

} // namespace

// Without a parameter list and without cross curves there is nothing to take
// the skinning parameters from: refused before the profiles are touched.
long GkBlendSurface::CreateSurface(const GkContext& context, const GkTA<double>* parameters,
                                   GkBSplineSurface*& surface)
{
    // Cleared at once, so that after any failing return the caller holds null and has nothing to
    // delete.
    surface = nullptr;
    if (!parameters && crossCurves.GetSize() == 0) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    if (profileCurves.GetSize() < 2) {
        GKBLEND_REPORT(1001);
        return 1001;
    }
    GkTA<double> list(0, nullptr, 0);
    // A parameter list from the caller takes precedence. Otherwise the distinct knots of the first
    // cross curve serve, so that curve needs one distinct knot for each profile.
    if (parameters)
        list.Append(*parameters);
    else
        crossCurves[0]->GetKnots(list, nullptr);
    long status = 1000;
    // Both 0 and 1 mean that the profiles already share a knot vector; only -1 calls for the
    // complete synchronisation. Skinning needs that common vector, because it joins the control
    // points of all profiles row by row.
    if (my_sync_fresh_profiles(profileCurves) < 0)
        status = GkBSplineCurve::SyncronizeKnotsOfCurves(profileCurves, 1e-8, 0.0);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    // The skinning routine reads boundary curves as the cross derivatives
    // along the first and last profile, not as rails: handing it the rails
    // (the first and last section curves, positions across the profiles)
    // made the skin bulge past the sections near its ends. Every profile
    // already ends on the rails, so the skin follows them at every station
    // and the caller's refinement adds stations where it strays between.
    GkBSplineSurface* made = nullptr;
    status = GkBSplineSurface::CreateSkinnedSurface(context, profileCurves, 1, 0, 0.0, nullptr, nullptr, 0, &list,
                                                    nullptr, made, 3);
    if (status != 1000 || !made) {
        // Covers both ways to fail: an error status with a surface half made, which is deleted,
        // and success without a surface, which becomes 1006.
        delete made;
        if (status == 1000)
            status = 1006;
        GKBLEND_REPORT(status);
        return status;
    }
    surface = made;
    return 1000;
}

// ---- orientation of section sequences -------------------------------------------

namespace {

// Turns the boundary of a section in place. The 3D curve goes first and is not turned back if the
// second step fails, so a caller must treat the section as unusable after an error. The new
// interval that the reversal returns is not needed.
long my_reverse_section(GkBlendSection* section)
{
    GkExtent1d reversed;
    if (GkBSplineCurve* c = section->Get3DCurve()) {
        long const status = c->ReverseParameterization(c->GetNaturalInterval(), reversed);
        if (status != 1000)
            return status;
    }
    if (GkBSplineCurve* uv = section->GetUVCurve()) {
        // The UV curve shares the boundary's parameterisation and must turn
        // with it, the surface staying as it is.
        long const status = uv->ReverseParameterization(uv->GetNaturalInterval(), reversed);
        if (status != 1000)
            return status;
    } else if (GkSurface* s = section->GetSurface()) {
        long const status = s->Reverse(0);
        if (status != 1000)
            return status;
    }
    return 1000;
}

// Point and crossing direction of a section at t. Without both surface and 3D curve the direction
// stays zero, and the section then counts for neither side in the votes of AutoOrientCurves. A
// flip set earlier is included, because EvaluateDerivSurface applies it.
long my_cross_sample(const GkBlendSection* section, double t, GkVector3d& point, GkVector3d& cross)
{
    GkTA<GkVector3d> d(0, nullptr, 0);
    cross = GkVector3d(0.0, 0.0, 0.0);
    if (section->GetSurface() && section->Get3DCurve()) {
        long const status = section->EvaluateDerivSurface(t, 1, point, d);
        if (status != 1000)
            return status;
        if (d.GetSize())
            cross = d[0];
        return 1000;
    }
    return section->Evaluate(t, 0, point, d, nullptr);
}

} // namespace

// A section with a UV curve turns its UV curve with its boundary; the
// adjacent surface is reversed only for sections that have no UV curve.
long GkBlendSurface::AutoOrientCurves(const GkTA<GkBlendSection*>& sections, int orientTangents)
{
    // Works along the sequence in pairs. The current section, turned if need be, becomes the
    // previous one of the next pair, so the orientation spreads from section 0, which is itself
    // never reversed. Fewer than two sections leave nothing to compare.
    unsigned long const n = sections.GetSize();
    if (n < 2)
        return 1000;
    GkBlendSection* previous = sections[0];
    for (unsigned long k = 1; k < n; ++k) {
        GkBlendSection* current = sections[k];
        GkTA<GkVector3d> d(0, nullptr, 0);
        GkVector3d PS, PE, CS, CE;
        long status = previous->Evaluate(0.0, 0, PS, d, nullptr);
        if (status == 1000)
            status = previous->Evaluate(1.0, 0, PE, d, nullptr);
        if (status == 1000)
            status = current->Evaluate(0.0, 0, CS, d, nullptr);
        if (status == 1000)
            status = current->Evaluate(1.0, 0, CE, d, nullptr);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
        // Grows with the coordinates, since a fixed limit would fall below rounding for large
        // models: a maximal dimension of 99 gives 1e-4.
        double const tol = 1e-6 * (1.0 + CE.GetMaxDimension());
        bool reverse = false;
        // A closed curve starts and ends at the same point, so distances between the ends cannot
        // tell its direction. The first derivatives at the start are compared instead; a missing
        // or perpendicular derivative leaves the section as it is.
        if (PS.DistanceBetween(PE) < tol || CS.DistanceBetween(CE) < tol) {
            GkTA<GkVector3d> dp(0, nullptr, 0), dc(0, nullptr, 0);
            GkVector3d p;
            status = previous->Evaluate(0.0, 1, p, dp, nullptr);
            if (status == 1000)
                status = current->Evaluate(0.0, 1, p, dc, nullptr);
            if (status != 1000) {
                GKBLEND_REPORT(status);
                return status;
            }
            reverse = dp.GetSize() && dc.GetSize() && dp[0].Dot(dc[0]) < -1e-12;
        } else {
            // Compares joining start to start and end to end with joining crosswise. A previous
            // section from (0, 0) to (10, 0) and a current one from (10, 1) to (0, 1) give about
            // 20.1 against 2, so the current one is turned. Equal sums keep the direction.
            double const same = CS.DistanceBetween(PS) + CE.DistanceBetween(PE);
            double const crossed = CE.DistanceBetween(PS) + CS.DistanceBetween(PE);
            reverse = same > crossed;
        }
        if (reverse) {
            status = my_reverse_section(current);
            if (status != 1000) {
                GKBLEND_REPORT(status);
                return status;
            }
        }
        if (orientTangents) {
            int againstPrevious = 0, againstCurrent = 0;
            // Five places vote on the crossing directions, the middle one first, as it is the
            // least affected by the corners and may settle the matter alone.
            double const samples[5] = {0.5, 0.05, 0.95, 0.3, 0.7};
            for (double t : samples) {
                GkVector3d pp, pc, u, w;
                status = my_cross_sample(previous, t, pp, u);
                if (status == 1000)
                    status = my_cross_sample(current, t, pc, w);
                if (status != 1000) {
                    GKBLEND_REPORT(status);
                    return status;
                }
                GkVector3d const D = pc - pp;
                // Both directions are nearly parallel to each other and nearly at right angles to
                // the line joining the sections, so neither points towards the other section. The
                // current section is then flipped and the sampling ends; votes gathered before
                // this place still count below.
                if (u.LengthSquared() > 1e-24 && w.LengthSquared() > 1e-24) {
                    double angle = 0.0;
                    if (u.AngleBetween(w, angle) == 1000 && D.LengthSquared() > 1e-24 &&
                        D.IsPerpendicularTo(u, 20.0) && D.IsPerpendicularTo(w, 20.0) &&
                        angle * 180.0 / 3.141592653589793 < 20.0) {
                        current->SetFlipSurfaceTangentDirection(1);
                        break;
                    }
                }
                // How far each crossing direction points along the line from the previous to the
                // current section. The larger of the two in size decides whether they say anything
                // at all.
                double const du = u.Dot(D), dw = w.Dot(D);
                double const m = std::fabs(std::fabs(du) > std::fabs(dw) ? du : dw);
                if (m < 0.001) {
                    // Neither direction has a clear part along the joining line, so they are
                    // compared with each other, and agreement counts against the previous section.
                    if (u.Dot(w) > 1e-6)
                        ++againstPrevious;
                } else {
                    // Both directions should point from the previous section towards the current
                    // one. Each that points back counts against its own section, and a part within
                    // 1e-12 of zero is no vote.
                    if (du < -1e-12)
                        ++againstPrevious;
                    if (dw < -1e-12)
                        ++againstCurrent;
                }
            }
            // Three of the five samples are needed, so one or two odd places do not flip a
            // section. The flag is set to 1, not toggled: a section flipped in its earlier pair
            // stays flipped.
            if (againstPrevious > 2)
                previous->SetFlipSurfaceTangentDirection(1);
            if (againstCurrent > 2)
                current->SetFlipSurfaceTangentDirection(1);
        }
        previous = current;
    }
    return 1000;
}

// ---- control-net continuity matching ----------------------------------------------

void my_get_control_column(GkTA<GkVector3d>& net, unsigned long rows, unsigned long columns,
                           GkSurfParamType direction, unsigned long index, GkTA<GkVector3d>& column,
                           GkTA<double>* weights, GkTA<double>* columnWeights)
{
    // The net lies row by row in one list. With 3 rows and 4 columns, index 2 picks the places 2,
    // 6 and 10 in direction 0 and 8, 9, 10 and 11 in direction 1. Only column is emptied here;
    // columnWeights is appended to, so it has to arrive empty.
    column.SetSize(0);
    unsigned long const count = direction == 0 ? rows : columns;
    for (unsigned long i = 0; i < count; ++i) {
        unsigned long const at = direction == 0 ? i * columns + index : index * columns + i;
        if (at >= net.GetSize())
            break;
        column.Add(net[at]);
        if (weights && columnWeights && at < weights->GetSize())
            columnWeights->Add((*weights)[at]);
    }
}

void my_set_control_column(GkTA<GkVector3d>& net, unsigned long rows, unsigned long columns,
                           GkSurfParamType direction, unsigned long index, GkTA<GkVector3d>& column)
{
    // Uses the same places as my_get_control_column, so a column read and set with the same
    // arguments lands where it came from. A shorter column leaves the remaining points alone, and
    // weights are not touched.
    unsigned long const count = direction == 0 ? rows : columns;
    for (unsigned long i = 0; i < count && i < column.GetSize(); ++i) {
        unsigned long const at = direction == 0 ? i * columns + index : index * columns + i;
        if (at < net.GetSize())
            net[at] = column[i];
    }
}

void my_compute_column_plane_normal(GkTA<GkVector3d>& column, unsigned long n, GkVector3d& normal)
{
    normal = GkVector3d(0.0, 0.0, 0.0);
    if (n == 0 || column.GetSize() < n)
        return;
    // The plane is taken from the first, middle and last point only, for n = 5 the points 0, 2 and
    // 4. Points on one line, or just two points, give a zero normal, which a caller has to test
    // for.
    unsigned long const m = n / 2;
    normal = (column[0] - column[m]) * (column[n - 1] - column[m]);
    normal.Unitize();
}

// A point whose line misses the plane keeps its place in the next column.
void my_fix_control_column(GkTA<GkVector3d>& previous, GkTA<GkVector3d>& current, GkTA<GkVector3d>& next,
                           unsigned long n, unsigned long pass)
{
    // One step of carrying the shape of one net into the other: the next column is placed on the
    // lines that run through the two columns before it. Lists shorter than n leave everything
    // unchanged.
    if (previous.GetSize() < n || current.GetSize() < n || next.GetSize() < n)
        return;
    GkVector3d N;
    my_compute_column_plane_normal(next, n, N);
    for (unsigned long i = 0; i < n; ++i) {
        // All three points are read before any is written, because previous and current are
        // overwritten at the end of the turn.
        GkVector3d const p = previous[i], c = current[i], q = next[i];
        GkVector3d moved = q;
        // The three points at the start and the two at the end keep their place in the next
        // column, so that the neighbouring boundaries are not disturbed: with n = 8 only the
        // points 3, 4 and 5 move.
        if (i >= 3 && i + 3 <= n) {
            // The first two passes follow the line from the previous to the current column, later
            // ones the line from the previous column to the point being replaced, so that the
            // influence of the first net fades with distance.
            GkVector3d v = pass <= 1 ? c - p : q - p;
            long status = v.Unitize();
            double s = 0.0;
            if (status == 1000)
                status = gkgu_LinePlaneIntersect(c, v, q, N, s);
            if (status == 1000)
                moved = c + s * v;
            else
                GKBLEND_REPORT(status);
        }
        // Shifts the columns for the next pass. Current now holds the placed points, which the
        // caller writes into the net; previous holds the boundary after pass 0 and the unmoved
        // points of the replaced column after later ones.
        previous[i] = pass == 0 ? c : q;
        current[i] = moved;
    }
}

int my_match_continuity(GkCrossBoundaryType type, GkTA<GkVector3d>& netA, GkTA<double>* weightsA,
                        unsigned long rowsA, unsigned long columnsA, GkSurfParamType directionA,
                        unsigned long indexA, GkTA<GkVector3d>& netB, GkTA<double>* weightsB, unsigned long rowsB,
                        unsigned long columnsB, GkSurfParamType directionB, unsigned long indexB, double tolerance)
{
    // Tests whether two boundary columns coincide and, if so, fits netB to netA. It returns 0
    // without having written anything when they do not, and a nonzero value otherwise: 1000 after
    // a match of position only, 1 after the inner columns were fitted too. Callers may test only
    // for zero.
    GkTA<GkVector3d> CA(0, nullptr, 0), CB(0, nullptr, 0), IA(0, nullptr, 0), NB(0, nullptr, 0);
    GkTA<double> WA(0, nullptr, 0), WB(0, nullptr, 0);
    my_get_control_column(netB, rowsB, columnsB, directionB, indexB, CB, weightsB, &WB);
    my_get_control_column(netA, rowsA, columnsA, directionA, indexA, CA, weightsA, &WA);
    unsigned long const n = CB.GetSize();
    // Columns of different lengths do not pair.
    if (n == 0 || CA.GetSize() != n)
        return 0;
    bool reversed = false;
    for (unsigned long i = 0; i < n; ++i) {
        GkVector3d const b = CB[i], a = CA[i], r = CA[n - 1 - i];
        double const wa = weightsA ? WA[i] : 1.0;
        double const wb = weightsB ? WB[i] : 1.0;
        double const wr = weightsB ? WB[n - 1 - i] : 1.0;
        // The first point alone decides the direction of the comparison. If it meets the far end
        // of the other column, all further points are compared backwards, and one that does not
        // coincide ends the attempt.
        if (i == 0 && b.DistanceBetween(r) < tolerance)
            reversed = true;
        bool const coincide = reversed ? b.DistanceBetween(r) <= tolerance && std::fabs(wa - wr) <= tolerance / 1000.0
                                       : b.DistanceBetween(a) <= tolerance && std::fabs(wa - wb) <= tolerance / 1000.0;
        if (!coincide)
            return 0;
    }
    // Takes the points of net A exactly, so that gaps up to the tolerance close instead of
    // remaining in the joined boundary.
    for (unsigned long i = 0; i < n; ++i)
        CB[i] = reversed ? CA[n - 1 - i] : CA[i];
    my_set_control_column(netB, rowsB, columnsB, directionB, indexB, CB);
    if (type == GK_CROSS_BOUNDARY_POSITION)
        return 1000;
    // The column of net A next to its boundary: 1 when the boundary is the first one, the last but
    // one when it is the last. Together with the boundary it gives the direction in which net B
    // has to continue.
    unsigned long inner = 1;
    if (directionA == 1 && indexA == rowsA - 1)
        inner = rowsA - 2;
    else if (directionA == 0 && indexA == columnsA - 1)
        inner = columnsA - 2;
    my_get_control_column(netA, rowsA, columnsA, directionA, inner, IA, nullptr, nullptr);
    // Brings the inner column into the order of net B, in which CB already stands; otherwise the
    // lines would join points of opposite ends.
    if (reversed)
        for (unsigned long i = 0; i < IA.GetSize() / 2; ++i) {
            GkVector3d const t = IA[i];
            IA[i] = IA[IA.GetSize() - 1 - i];
            IA[IA.GetSize() - 1 - i] = t;
        }
    GkVector3d nb, na;
    my_compute_column_plane_normal(CB, n, nb);
    my_compute_column_plane_normal(IA, IA.GetSize(), na);
    // Tells whether the boundary and the inner column of net A lie in parallel planes. Only then
    // do the passes go deeper into net B; otherwise one pass fits the column beside the boundary
    // and the loop ends.
    bool const parallel = nb.LengthSquared() > 0.0 && na.LengthSquared() > 0.0 && nb.IsParallelTo(na, 0.1);
    // The passes run from the matched boundary inwards. With 6 columns and the boundary at index 5
    // they take 4, 3, 2 and so on; with the boundary at 0 they start at 1.
    long s = 1, step = 1;
    if (directionB == 1 && indexB == rowsB - 1)
        s = (long)rowsB - 2, step = -1;
    else if (directionB == 0 && indexB == columnsB - 1)
        s = (long)columnsB - 2, step = -1;
    unsigned long const limit = directionB == 0 ? columnsB : rowsB;
    for (unsigned long k = 0; k < 7; ++k) {
        // A net with fewer inner columns than the passes reach ends the passes.
        if (s < 0 || (unsigned long)s >= limit)
            break;
        my_get_control_column(netB, rowsB, columnsB, directionB, (unsigned long)s, NB, nullptr, nullptr);
        // IA and CB are changed by each pass and become the previous and current columns of the
        // next, so the passes cannot be reordered. CB returns the placed column, which goes into
        // the net at s.
        my_fix_control_column(IA, CB, NB, n, k);
        my_set_control_column(netB, rowsB, columnsB, directionB, (unsigned long)s, CB);
        s += step;
        if (!parallel)
            break;
    }
    return 1;
}

namespace {

// Reads the net with the point (i, j) at i * columns + j, the layout that the column functions
// expect. After a failure the lists are only partly filled and must not be used.
long my_read_net(const GkBSplineSurface& s, GkTA<GkVector3d>& net, GkTA<double>& weights, unsigned long& rows,
                 unsigned long& columns)
{
    rows = s.GetNumberControlPoints(0);
    columns = s.GetNumberControlPoints(1);
    net.SetSize(rows * columns);
    weights.SetSize(rows * columns);
    for (unsigned long i = 0; i < rows; ++i)
        for (unsigned long j = 0; j < columns; ++j) {
            long const status =
                s.GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i, j, net[i * columns + j], weights[i * columns + j]);
            if (status != 1000)
                return status;
        }
    return 1000;
}

} // namespace

// Types 1 and 2 match position and tangents, 6 position only; the others are
// refused (1001) with the target unchanged, as are surfaces whose control
// counts pair no boundary. The matched net goes back into the target with
// its own weights.
long GkAdvancedSurfacing::MatchContinuityBetweenTwoSurfaces(const GkBSplineSurface* first, GkBSplineSurface* second,
                                                            GkCrossBoundaryType type, double tolerance)
{
    if (!first || !second) {
        GKBLEND_REPORT(1007);
        return 1007;
    }
    int const rationalA = first->IsRational(), rationalB = second->IsRational();
    if ((int)type < 1 || ((int)type > 2 && type != GK_CROSS_BOUNDARY_POSITION))
        return 1001;
    // A match of position alone does not join a rational surface to a plain one. For the other
    // types the weights are compared whenever the first surface is rational.
    if (type == GK_CROSS_BOUNDARY_POSITION && (rationalA != 0) != (rationalB != 0))
        return 1001;
    unsigned long const nu1 = first->GetNumberControlPoints(0), nv1 = first->GetNumberControlPoints(1);
    unsigned long const nu2 = second->GetNumberControlPoints(0), nv2 = second->GetNumberControlPoints(1);
    if (nu1 != nu2 && nu1 != nv2 && nv1 != nu2 && nv1 != nv2)
        return 1001;
    GkTA<GkVector3d> netA(0, nullptr, 0), netB(0, nullptr, 0);
    GkTA<double> weightsA(0, nullptr, 0), weightsB(0, nullptr, 0);
    unsigned long rowsA, columnsA, rowsB, columnsB;
    long status = my_read_net(*first, netA, weightsA, rowsA, columnsA);
    if (status == 1000)
        status = my_read_net(*second, netB, weightsB, rowsB, columnsB);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    // A column holds the nu points at one v index (direction 0), a row the
    // nv points at one u index (direction 1).
    struct Boundary {
        GkSurfParamType direction;
        unsigned long index;
    };
    Boundary const columnsOfA[2] = {{0, 0}, {0, nv1 - 1}}, rowsOfA[2] = {{1, 0}, {1, nu1 - 1}};
    Boundary const columnsOfB[2] = {{0, 0}, {0, nv2 - 1}}, rowsOfB[2] = {{1, 0}, {1, nu2 - 1}};
    // The boundaries are paired by their number of control points. With counts of 4 by 5 and 5 by
    // 6 only nv1 == nu2 holds, so rows of the first surface are tried against columns of the
    // second; square nets of equal size try all sixteen combinations.
    struct Pairing {
        bool applies;
        Boundary const* a;
        Boundary const* b;
    } const pairings[4] = {{nu1 == nu2, columnsOfA, columnsOfB},
                           {nu1 == nv2, columnsOfA, rowsOfB},
                           {nv1 == nu2, rowsOfA, columnsOfB},
                           {nv1 == nv2, rowsOfA, rowsOfB}};
    bool const withWeights = rationalA != 0;
    for (auto const& pairing : pairings) {
        if (!pairing.applies)
            continue;
        for (int ia = 0; ia < 2; ++ia)
            for (int ib = 0; ib < 2; ++ib) {
                // Each attempt works on its own copy, so netB stays as it was read for the next
                // one. The first pair of boundaries that coincides wins and ends the search.
                GkTA<GkVector3d> trial(0, nullptr, 0);
                trial.Append(netB);
                int const matched = my_match_continuity(
                    type, netA, withWeights ? &weightsA : nullptr, rowsA, columnsA, pairing.a[ia].direction,
                    pairing.a[ia].index, trial, withWeights ? &weightsB : nullptr, rowsB, columnsB,
                    pairing.b[ib].direction, pairing.b[ib].index, tolerance);
                if (!matched)
                    continue;
                for (unsigned long i = 0; i < rowsB; ++i)
                    for (unsigned long j = 0; j < columnsB; ++j) {
                        // Writes the whole net back, not just the columns that changed. A failure
                        // on the way leaves the points written before it in the surface.
                        status = second->SetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, i, j,
                                                         trial[i * columnsB + j], weightsB[i * columnsB + j]);
                        if (status != 1000) {
                            GKBLEND_REPORT(status);
                            return status;
                        }
                    }
                return 1000;
            }
    }
    return 1001;
}

// ---- alignment of neighbouring sections ----------------------------------------------

long GkBlendSurface::AlignBlendSections(const GkContext& context, const GkTA<GkBlendSection*>& sections,
                                        const GkTA<GkCurve*>& curves)
{
    // Aligns each section to the one before it, which by then has its final start point. Only in
    // the first pair may the seam of the earlier section still move; moving it later would undo
    // the alignment of the pair before.
    for (unsigned long i = 1; i < sections.GetSize(); ++i) {
        long const status = AlignTwoSections(context, sections[i - 1], i == 1 ? 0 : 1, sections[i], curves);
        if (status != 1000) {
            GKBLEND_REPORT(status);
            return status;
        }
    }
    return 1000;
}

namespace {

GkVector3d my_at(const GkBSplineCurve& c, double t)
{
    GkVector3d p(0.0, 0.0, 0.0);
    c.EvaluatePoint(t, p);
    return p;
}

} // namespace

// Deleting a curve the section only borrows would pull it from under its
// owner: such a curve is left alone and its replacement kept by the builder.
long GkBlendSurface::AlignTwoSections(const GkContext& context, GkBlendSection* first, int isLaterPair,
                                      GkBlendSection* second, const GkTA<GkCurve*>&)
{
    if (!first || !second || !first->m_p3DCurve || !second->m_p3DCurve) {
        GKBLEND_REPORT(1007);
        return 1007;
    }
    // An owning section loses its old curve and becomes owner of the new one. For a borrowing
    // section the new curve goes into m_aAlignedCurves, which the destructor of this object
    // deletes. Pointers to the old curve may be dangling afterwards.
    auto replace = [this](GkBlendSection* s, GkBSplineCurve* made) {
        if (s->m_bOwnsGeometry)
            delete s->m_p3DCurve;
        else
            m_aAlignedCurves.Add(made);
        s->m_p3DCurve = made;
    };
    GkBSplineCurve* A = first->m_p3DCurve;
    GkBSplineCurve* B = second->m_p3DCurve;
    double const lenA = A->ApproximateLength(A->GetNaturalInterval(), 5);
    double const lenB = B->ApproximateLength(B->GetNaturalInterval(), 5);
    // The closing tolerance grows with the curves: lengths of 40 and 59 give 1e-3.
    double const tol = 1e-5 * (lenA + lenB + 1.0);
    GkTA<double> ka(0, nullptr, 0), kb(0, nullptr, 0);
    long status = A->GetKnots(ka, nullptr);
    if (status == 1000)
        status = B->GetKnots(kb, nullptr);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    // Equal numbers of distinct knots with no division requested count as already aligned, and
    // neither the seams nor the directions are looked at.
    if (ka.GetSize() == kb.GetSize() && syncronizeDivisions == 0)
        return 1000;
    double best = 1e20;
    unsigned long seamA = 0, seamB = 0;
    if (!isLaterPair) {
        GkVector3d const b0 = my_at(*B, kb[0]);
        // Looks for the knot of the first curve nearest to the start of the second. The last knot
        // is left out because on a closed curve it is the same point as the first.
        for (unsigned long i = 0; i + 1 < ka.GetSize(); ++i) {
            double const d = my_at(*A, ka[i]).DistanceBetweenSquared(b0);
            if (d < best) {
                best = d;
                seamA = i;
                seamB = 0;
            }
        }
    }
    // The other way round: the knot of the second curve nearest to the start of the first. It runs
    // when the second has more than half as many knots as the first (6 against 10, but not 5), or
    // when nothing was found above, as for every later pair. Only a smaller distance replaces the
    // earlier find, so at most one of the two seams differs from 0.
    if (2 * kb.GetSize() > ka.GetSize() || best == 1e20) {
        GkVector3d const a0 = my_at(*A, ka[0]);
        for (unsigned long i = 0; i + 1 < kb.GetSize(); ++i) {
            double const d = my_at(*B, kb[i]).DistanceBetweenSquared(a0);
            if (d < best) {
                best = d;
                seamA = 0;
                seamB = i;
            }
        }
    }
    struct Seam {
        GkBlendSection* section;
        unsigned long index;
        GkTA<double>* knots;
    } const seams[2] = {{first, seamA, &ka}, {second, seamB, &kb}};
    for (auto const& s : seams) {
        GkBSplineCurve* c = s.section->m_p3DCurve;
        // Index 0 means that the seam is already in place, and an open curve has no seam to move.
        if (!s.index || !c->IsClosed(c->GetNaturalInterval(), tol))
            continue;
        GkBSplineCurve* moved = nullptr;
        status = c->CreateBySplitAndJoinClosed(context, (*s.knots)[s.index], moved);
        if (status == 1000 && !moved)
            status = 1006;
        if (status != 1000) {
            delete moved;
            GKBLEND_REPORT(status);
            return status;
        }
        replace(s.section, moved);
    }
    // Read again, since replace may have deleted the curves that A and B pointed to.
    A = first->m_p3DCurve;
    B = second->m_p3DCurve;
    GkVector3d da[2], db[2];
    status = A->Evaluate(A->GetNaturalInterval().GetMin(), 1, 0, da);
    if (status == 1000)
        status = B->Evaluate(B->GetNaturalInterval().GetMin(), 1, 0, db);
    // With the seams in place, opposed start tangents mean that the curves run against each other,
    // and the second is turned in place, even if it is only borrowed. The small margin leaves
    // nearly perpendicular tangents alone.
    if (status == 1000 && da[1].Dot(db[1]) < -0.001) {
        GkExtent1d reversed;
        status = B->ReverseParameterization(B->GetNaturalInterval(), reversed);
    }
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    if (syncronizeDivisions) {
        GkTA<GkBSplineCurve*> list(0, nullptr, 0), result(0, nullptr, 0);
        // The curve that leads the list differs: the second section's in the first pair, the
        // earlier section's in later ones. The results come back in the order of the list, which
        // is why the two replace calls below choose their index by the same flag.
        list.Add(isLaterPair ? A : B);
        list.Add(isLaterPair ? B : A);
        status = GkBSplineCurve::SyncronizeByPurpendiculars(context, list, syncronizeDivisions, result);
        if (status == 1000 && result.GetSize() != 2)
            status = 1001;
        if (status != 1000) {
            // The curves made so far belong to this method until replace hands them on, so a
            // failure deletes them here and leaves both sections with the curves they had.
            for (unsigned long i = 0; i < result.GetSize(); ++i)
                delete result[i];
            GKBLEND_REPORT(status);
            return status;
        }
        replace(first, isLaterPair ? result[0] : result[1]);
        replace(second, isLaterPair ? result[1] : result[0]);
    }
    return 1000;
}

// ---- extending a profile across its surface ------------------------------------

namespace {

// Joins a rail onto the piece lifted before (or after) it. The iso curve of
// an analytic surface comes as a line or an arc, which joins nothing but its
// own continuation; a rail that turns away from it is joined on a plain copy
// of its record, which then takes its place.
long my_join_rail(const GkContext& context, std::unique_ptr<GkBSplineCurve>& lifted, const GkBSplineCurve& rail,
                  int extendAtStart)
{
    long status = extendAtStart ? lifted->JoinWith(1, rail, 0, 1) : lifted->JoinWith(0, rail, 1, 1);
    // Only a refusal (1001) on a curve that is not a plain B-spline is worth a second attempt;
    // success and other errors go straight back.
    if (status != 1001 || lifted->GetType() == GK_TYPE_BSPLINE_CURVE)
        return status;
    std::unique_ptr<GkBSplineCurve> plain(new (context) GkBSplineCurve(*lifted));
    if (!plain)
        return 1006;
    status = extendAtStart ? plain->JoinWith(1, rail, 0, 1) : plain->JoinWith(0, rail, 1, 1);
    // The plain copy takes over only once the join has succeeded. After a failure the lifted piece
    // is still in the caller's pointer and is freed there.
    if (status == 1000)
        lifted = std::move(plain);
    return status;
}

} // namespace

// Without a knot line beyond the profile there is nothing to extend to: 1001,
// nothing made. The curves made before a failing step are deleted, so that
// the caller gets all three or none.
long my_find_extend_profile_on_surface(const GkContext& context, const GkBSplineCurve* firstCurve,
                                       const GkBSplineCurve* profile, const GkSurface* surface, GkBSplineCurve* railA,
                                       GkBSplineCurve* railB, int extendAtStart, double tolerance,
                                       GkBSplineCurve*& isoCurve, GkBSplineCurve*& extendedA,
                                       GkBSplineCurve*& extendedB)
{
    (void)firstCurve;
    isoCurve = nullptr;
    extendedA = nullptr;
    extendedB = nullptr;
    if (!profile || !surface || !railA || !railB)
        MY_FAIL(1006);
    // The profile is a curve in the UV plane: x and y of its end points are read as u and v of the
    // surface.
    GkExtent1d const I = profile->GetNaturalInterval();
    GkVector3d p0, p1;
    long status = profile->EvaluatePoint(I.GetMin(), p0);
    if (status == 1000)
        status = profile->EvaluatePoint(I.GetMax(), p1);
    if (status != 1000)
        MY_FAIL(status);
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    GkVector2d const size = domain.GetSize();
    // The limit for equal parameters grows with the size of the domain: a larger side of 9 gives
    // 1e-11.
    double const eps = 1e-12 * (1.0 + std::fmax(size.x, size.y));
    GkSurfParamType direction = GK_SURF_PARAM_U;
    double value = 0.0;
    int reversed = 0;
    // Only a profile along an iso line can be moved to the next knot. Equal u at both ends gives
    // direction U with that u as value, equal v gives direction V, and anything else is refused.
    // Reversed records a profile running towards smaller parameters, so that the new iso curve can
    // be turned to match it.
    if (std::fabs(p0.x - p1.x) < eps) {
        direction = GK_SURF_PARAM_U;
        value = p0.x;
        reversed = p0.y > p1.y;
    } else if (std::fabs(p0.y - p1.y) < eps) {
        direction = GK_SURF_PARAM_V;
        value = p0.y;
        reversed = p0.x > p1.x;
    } else {
        MY_FAIL(1001);
    }
    GkVector3d O;
    {
        GkExtent1d const R = railA->GetNaturalInterval();
        GkVector3d d[2];
        status = railA->Evaluate(extendAtStart ? R.GetMin() : R.GetMax(), 1, extendAtStart ? 0 : 1, d);
        if (status != 1000)
            MY_FAIL(status);
        // O points out of the rail at the end to be extended. At the start the derivative leads
        // into the rail and is therefore negated.
        O = extendAtStart ? -d[1] : d[1];
    }
    GkVector3d P, Su, Sv;
    status = surface->Evaluate1stDerivatives(GkVector2d(p0.x, p0.y), 1, 1, P, Su, Sv);
    if (status != 1000)
        MY_FAIL(status);
    // Decides by the surface derivative across the profile whether growing or falling parameters
    // lead outwards.
    int const forward = (direction == GK_SURF_PARAM_U ? Su : Sv).Dot(O) >= 0.0;
    GkTA<double> knots(0, nullptr, 0);
    status = surface->GetKnots(direction, knots, nullptr);
    if (status != 1000)
        MY_FAIL(status);
    int found = 0;
    double k = value;
    if (forward) {
        // Takes the nearest knot line outside the profile. With knots 0, 1, 2, 3 and a profile at
        // 1 this is 2 going forward and 0 going back. The margin of 1000 * eps keeps the profile's
        // own knot, perhaps off by rounding, from being found.
        for (unsigned long i = 0; i < knots.GetSize() && !found; ++i)
            if (knots[i] - value > 1000.0 * eps) {
                k = knots[i];
                found = 1;
            }
    } else {
        for (unsigned long i = knots.GetSize(); i-- > 0 && !found;)
            if (value - knots[i] > 1000.0 * eps) {
                k = knots[i];
                found = 1;
            }
    }
    if (!found)
        MY_FAIL(1001);

    std::unique_ptr<GkBSplineCurve> made[2];
    GkBSplineCurve* rails[2] = {railA, railB};
    GkVector3d const ends[2] = {p0, p1};
    for (int r = 0; r < 2; ++r) {
        GkVector3d const p = ends[r];
        // The end point moved straight across to the knot line: with direction U, p = (1, 0.5) and
        // k = 2 give m = (2, 0.5). The segment runs from m to p when the start is extended and
        // from p to m otherwise, so that it has the direction of the rail it joins.
        GkVector3d const m = direction == GK_SURF_PARAM_U ? GkVector3d(k, p.y, 0.0) : GkVector3d(p.x, k, 0.0);
        GkBSplineCurve* segment = nullptr;
        status = GkBSplineCurve::CreateLineSegment(context, 2, extendAtStart ? m : p, extendAtStart ? p : m, segment,
                                                   0);
        std::unique_ptr<GkBSplineCurve> ownSegment(segment);
        if (status == 1000 && !segment)
            status = 1006;
        if (status != 1000)
            MY_FAIL(status);
        GkBSplineCurve* lifted = nullptr;
        double deviation = 0.0;
        status = surface->LiftCurve(context, domain, *segment, segment->GetNaturalInterval(), tolerance, deviation,
                                    lifted, 0);
        // Taken into ownership before the status is looked at, so that a curve returned along with
        // an error is freed as well.
        made[r].reset(lifted);
        if (status == 1000 && !lifted)
            status = 1006;
        if (status == 1000)
            status = my_join_rail(context, made[r], *rails[r], extendAtStart);
        if (status != 1000)
            MY_FAIL(status);
    }
    GkBSplineCurve* iso = nullptr;
    status = surface->CreateIsoParametricCurve(context, direction, k, tolerance, iso, nullptr);
    std::unique_ptr<GkBSplineCurve> ownIso(iso);
    if (status == 1000 && !iso)
        status = 1006;
    // Gives the iso curve the direction of the profile, so that its start still lies on rail A and
    // its end on rail B.
    if (status == 1000 && reversed) {
        GkExtent1d back;
        status = iso->ReverseParameterization(iso->GetNaturalInterval(), back);
    }
    if (status != 1000)
        MY_FAIL(status);
    // Nothing is handed out before every step has succeeded. From here on the caller owns all
    // three curves.
    isoCurve = ownIso.release();
    extendedA = made[0].release();
    extendedB = made[1].release();
    return 1000;
}
