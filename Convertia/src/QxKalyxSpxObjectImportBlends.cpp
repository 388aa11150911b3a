// Rolling-ball blends rebuilt from their spine and supports, the pipe round a
// spine, and curves that lie on blends.

#include "QxKalyxSpxObject.h"
#include "QxKalyxSpxObjectInternal.h"

#include "QxCommon.h"
#include "QxKalyxMath.h"
#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"
#include "QxStdAutoPtr.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkOffsetSurface.h"
#include "GkSurface.h"
#include "GkVector2d.h"
#include "gkos_error.h"
#include "spx.h"
#include "spx/util.h"

#include <cmath>
#include <new>

namespace {

// Angles appear in two units here: the pipe's v runs in radians, while arc and cone angles are in
// degrees and are converted with this constant.
double const kPi = 3.14159265358979323846;

// The frame carried from section to section without twisting about the spine.
long my_StartFrame(GkBSplineCurve const* spine, GkAxis2Placement& frame)
{
    // Only the start of the spine is used. Its tangent becomes the frame's normal, and the
    // coordinate system picks the x axis, which fixes where the seam of the pipe begins.
    GkVector3d C0, T0;
    QXKALYXSPX_CHECK(EvaluateSpine(spine, spine->GetNaturalInterval().GetMin(), C0, T0));
    QxCoordinateSystem system;
    QXKALYXSPX_CHECK(system.SetSystemNormal(QxConvertPoint(C0), QxConvertVector(T0)));
    QXKALYXSPX_CHECK(frame.SetCanonical(C0, QxConvertVector(system.GetXAxis()), QxConvertVector(system.GetYAxis())));
    return 1000;
}

long my_NextFrame(GkBSplineCurve const* spine, double s, GkAxis2Placement& frame)
{
    GkVector3d C, T;
    QXKALYXSPX_CHECK(EvaluateSpine(spine, spine->GetNaturalInterval().Evaluate(s), C, T));
    // The previous x axis serves as the reference direction for the new frame, so x turns only as
    // far as the changed tangent forces it to. Stations must therefore be visited in order along
    // the spine, beginning with the frame from my_StartFrame; skipping or reordering them gives
    // another seam.
    GkVector3d const previous = frame.GetXAxis();
    QXKALYXSPX_CHECK(frame.SetSTEPCanonical(C, T, previous));
    return 1000;
}

} // namespace

// ---------------------------------------------------------------------------
// Tests and the pipe of a blend
// ---------------------------------------------------------------------------

bool IsCurveOnBlend(QxSpxCurve const* curve)
{
    // Compares the base type of the surface, so a blend held under an inversion is meant to pass
    // as well. That is why ConvertTrimmedCurveOnBlend still has to unwrap the surface before it
    // casts to a blend.
    if (!curve || curve->GetMinorType() != QXKALYXSPX_CURVE_ON_SURFACE)
        return false;
    QxSpxSurface const* surface = static_cast<QxSpxCurveOnSurface const*>(curve)->GetSurface();
    return surface && GetBaseType(surface) == QXKALYXSPX_BLEND;
}

bool IsChartedCurveOnBlend(QxSpxCurve const* curve)
{
    if (!curve || curve->GetMinorType() != QXKALYXSPX_CHARTED)
        return false;
    return IsCurveOnBlend(static_cast<QxSpxChartedCurve const*>(curve)->GetBaseCurve());
}

long GetBlendSurfacePipe(QxSpxSurface const* surface, QxSpxCurve const*& spine, double& radius)
{
    // The answer lies in spine, not in the status, which is 1000 in every case. For a surface that
    // is not directly a blend, spine is null and radius keeps the caller's value.
    spine = nullptr;
    if (surface && surface->GetMinorType() == QXKALYXSPX_BLEND) {
        QxSpxBlendSurface const* blend = static_cast<QxSpxBlendSurface const*>(surface);
        spine = blend->GetSpine();
        radius = std::fabs(blend->GetLeftOffset());
    }
    return 1000;
}

// Approximates a tube by skinning 101 full circles of radius r, placed at fractions 0, 0.01 and so
// on up to 1 of the spine. The circles follow the frame carried by my_NextFrame, so their start
// points line up from one section to the next.
long QxSpxObjectToKalyx::MakePipeSurface(QxSpxCurve const* neutralSpine, double r, GkSurface*& result)
{
    GkBSplineCurve* spine = nullptr;
    QXKALYXSPX_CHECK(ConvertCurve(3, neutralSpine, spine));
    QxStdAutoPtr<GkBSplineCurve> heldSpine(spine);
    GkAxis2Placement frame;
    QXKALYXSPX_CHECK(my_StartFrame(spine, frame));
    QxStdVector<GkBSplineCurve*> sections;
    QxKalyxSpxOwned<GkBSplineCurve> owned{sections};
    QxStdVector<double> parameters;
    for (int i = 0; i <= 100; ++i) {
        double const s = i == 100 ? 1.0 : i / 100.0;
        QXKALYXSPX_CHECK(my_NextFrame(spine, s, frame));
        // ApproximateArc receives the budget by address, so it is set anew for each section and no
        // circle depends on what an earlier one left in it.
        unsigned long budget = 60;
        GkBSplineCurve* section = nullptr;
        QXKALYXSPX_CHECK(GkBSplineCurve::ApproximateArc(m_rContext, 3, &budget, frame, r, 0.0, 360.0, 1.0, section));
        QXKALYXSPX_CHECK(QxKalyxSpxAppend(sections, section));
        parameters.push_back(s);
    }
    QXKALYXSPX_CHECK(QxFOIsOkay(parameters));
    QxStdVector<double> knots;
    QXKALYXSPX_CHECK(GetKnotsFromParameters(parameters, 3, knots));
    QxStdAutoPtr<GkBSplineSurface> skinned;
    QXKALYXSPX_CHECK(SkinCompatiableCurves(m_rContext, sections, parameters, 3, knots, skinned));
    // Exchanges the surface's two parameter directions, along the spine and round the circle.
    // ConstRadiusBlendingInternal uses the same skinning without this step, so the two results are
    // laid out differently.
    QXKALYXSPX_CHECK(skinned->SwapUV());
    result = skinned.release();
    return 1000;
}

// ---------------------------------------------------------------------------
// The exact pipe round a spine
// ---------------------------------------------------------------------------

QxKalyxIdealPipeSurface::QxKalyxIdealPipeSurface(GkBSplineCurve const* spine, double radius)
    : m_pSpine(spine), m_dRadius(radius), m_pV0Curve(nullptr)
{
}

QxKalyxIdealPipeSurface::~QxKalyxIdealPipeSurface() {}

// The first parameter is the fraction of the spine from 0 to 1, whatever the spine's own interval
// is; the second is the angle round it in radians.
GkExtent2d QxKalyxIdealPipeSurface::GetNaturalUVDomain() const
{
    return GkExtent2d(GkVector2d(0.0, 0.0), GkVector2d(1.0, 2.0 * kPi));
}

GkExtent2d QxKalyxIdealPipeSurface::GetDomainWithContinuity(GkContinuityType, GkVector2d const&,
                                                             GkVector2d const&) const
{
    return GetNaturalUVDomain();
}

// The surface is computed from formulas and has no real degree. The value 3 is what GetKnots
// passes on when it describes the domain as a spline would.
unsigned long QxKalyxIdealPipeSurface::GetDegree(GkSurfParamType) const { return 3; }

long QxKalyxIdealPipeSurface::GetKnots(GkSurfParamType direction, GkTA<double>& knots,
                                       GkTA<unsigned long>* multiplicities) const
{
    return QxKalyxSpxDomainKnots(GetNaturalUVDomain(), direction, GetDegree(direction), knots, multiplicities);
}

// Has to succeed before EvaluatePoint or Evaluate can be used, since both return 1001 without the
// curve. It walks the spine with the same carried frame as MakePipeSurface, but keeps just the
// point at angle 0 of each station and interpolates a cubic through those 101 points.
long QxKalyxIdealPipeSurface::MakeV0Curve(GkContext const& context)
{
    if (!m_pSpine)
        return QxKalyxSpxReport(1006, __LINE__);
    GkAxis2Placement frame;
    QXKALYXSPX_CHECK(my_StartFrame(m_pSpine, frame));
    QxStdVector<GkVector3d> points;
    QxStdVector<double> parameters;
    for (int i = 0; i <= 100; ++i) {
        double const s = i == 100 ? 1.0 : i / 100.0;
        QXKALYXSPX_CHECK(my_NextFrame(m_pSpine, s, frame));
        points.push_back(frame.GetOrigin() + m_dRadius * frame.GetXAxis());
        // The curve is interpolated at the fractions themselves, so its parameter equals the
        // pipe's u and it can be evaluated at uv.x directly. The spine, in contrast, needs u
        // mapped to its own interval first.
        parameters.push_back(s);
    }
    QXKALYXSPX_CHECK(QxFOIsOkay(points));
    QXKALYXSPX_CHECK(QxFOIsOkay(parameters));
    GkBSplineCurve* curve = nullptr;
    QXKALYXSPX_CHECK(InterpolateCurve(context, 3, 3, parameters, points, curve));
    m_pV0Curve = curve;
    return 1000;
}

// Rebuilds the frame at any u without walking the spine: the direction from the centre C to the
// seam point Q gives the x axis, and the tangent gives z. Angle 0 then yields C plus radius times
// x, and a quarter turn yields C plus radius times y.
long QxKalyxIdealPipeSurface::EvaluatePoint(GkVector2d const& uv, GkVector3d& point) const
{
    if (!m_pV0Curve || !m_pSpine)
        return QxKalyxSpxReport(1001, __LINE__);
    GkVector3d C, T, Q;
    QXKALYXSPX_CHECK(EvaluateSpine(m_pSpine, m_pSpine->GetNaturalInterval().Evaluate(uv.x), C, T));
    QXKALYXSPX_CHECK(m_pV0Curve->EvaluatePoint(uv.x, Q));
    GkAxis2Placement frame;
    QXKALYXSPX_CHECK(frame.SetSTEPCanonical(C, T, Q - C));
    point = C + m_dRadius * std::cos(uv.y) * frame.GetXAxis() + m_dRadius * std::sin(uv.y) * frame.GetYAxis();
    return 1000;
}

// Gives the point and, on request, first derivatives in closed form; orders above 1 in either
// direction are refused with 1001. The caller's derivs array needs one entry for the point and up
// to three more for the derivatives.
long QxKalyxIdealPipeSurface::Evaluate(GkVector2d const& uv, unsigned long uOrder, unsigned long vOrder, int, int,
                                       int triangular, GkVector3d* derivs) const
{
    if (uOrder > 1 || vOrder > 1 || !m_pV0Curve || !m_pSpine)
        return QxKalyxSpxReport(1001, __LINE__);
    GkExtent1d const interval = m_pSpine->GetNaturalInterval();
    double const t = interval.Evaluate(uv.x);
    // The derivative of the spine parameter by u. For a spine interval from 2 to 6, u = 0.25 maps
    // to t = 3 and each spine derivative is scaled by 4. The seam curve is already parameterised
    // by u and needs no factor.
    double const length = interval.GetLength();
    GkVector3d spine[3];
    QXKALYXSPX_CHECK(m_pSpine->Evaluate(t, 2, t < interval.Evaluate(0.5) ? 1 : 0, spine));
    GkExtent1d const along = m_pV0Curve->GetNaturalInterval();
    GkVector3d v0[2];
    QXKALYXSPX_CHECK(m_pV0Curve->Evaluate(uv.x, 1, uv.x < along.Evaluate(0.5) ? 1 : 0, v0));
    GkAxis2Placement frame;
    QXKALYXSPX_CHECK(frame.SetSTEPCanonical(spine[0], spine[1], v0[0] - spine[0]));
    GkVector3d const x = frame.GetXAxis(), y = frame.GetYAxis(), z = frame.GetZAxis();
    double const r = m_dRadius, c = std::cos(uv.y), s = std::sin(uv.y);
    derivs[0] = spine[0] + r * c * x + r * s * y;
    if (uOrder == 0 && vOrder == 0)
        return 1000;
    // The frame's rates along u: z is the unit tangent, x the unit part of
    // Q - C across it, y = z x x; dt/du is the spine interval's length.
    double const speed = spine[1].Length();
    // Differentiates the unit tangent: the part of the second derivative along z drops out,
    // because a unit vector changes only across itself. speed is a divisor, so the spine's first
    // derivative must not vanish.
    GkVector3d const dz = (length / speed) * (spine[2] - spine[2].Dot(z) * z);
    GkVector3d const d = v0[0] - spine[0];
    GkVector3d const dd = v0[1] - length * spine[1];
    // w is the seam direction with its tangential part removed, and dw applies the product rule to
    // that expression. Dividing what remains of dw across x by the length of w gives the rate of
    // the unit vector x, so the seam point must lie off the tangent line.
    GkVector3d const w = d - d.Dot(z) * z;
    GkVector3d const dw = dd - (dd.Dot(z) + d.Dot(dz)) * z - d.Dot(z) * dz;
    double const across = w.Length();
    GkVector3d const dx = (dw - dw.Dot(x) * x) / across;
    // The product rule for y as the cross product of z and x. The order of the factors matters,
    // since swapping them would flip the sign.
    GkVector3d const dy = dz * x + z * dx;
    GkVector3d const sv = r * (-s * x + c * y);
    // The slot of the u derivative depends on what was asked for. With both orders 1 the array
    // holds point, v derivative, u derivative, mixed derivative; with only uOrder 1 the u
    // derivative moves up to slot 1, right behind the point.
    if (uOrder == 1)
        derivs[vOrder + 1] = length * spine[1] + r * c * dx + r * s * dy;
    if (vOrder == 1)
        derivs[1] = sv;
    // The mixed derivative is left out when the caller asks for a triangular set, as its total
    // order is 2.
    if (uOrder == 1 && vOrder == 1 && !triangular)
        derivs[3] = r * (-s * dx + c * dy);
    return 1000;
}

// ---------------------------------------------------------------------------
// Offsets of supports
// ---------------------------------------------------------------------------

long QxGetProperOffsetSurface(GkContext const& context, GkSurface* surface, GkBSplineCurve const* spine,
                              double& d, double tolerance, double f, GkSurface*& result)
{
    result = nullptr;
    if (!spine)
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    // The surface is offset by d first, and by -d only if that fails the test below. The spine
    // runs at the offset distance from its support, so the offset on the right side passes through
    // it.
    GkOffsetSurface* a = nullptr;
    QXKALYXSPX_CHECK(QxKalyxOffsetSurface(context, surface, 0, d, a));
    QxStdAutoPtr<GkSurface> heldA(a);
    GkVector3d P;
    QXKALYXSPX_CHECK(spine->EvaluatePoint(spine->GetNaturalInterval().Evaluate(f), P));
    GkSurface* candidates[2] = {a, nullptr};
    QxStdAutoPtr<GkSurface> heldB;
    for (int k = 0; k < 2; ++k) {
        if (k == 1) {
            GkOffsetSurface* b = nullptr;
            QXKALYXSPX_CHECK(QxKalyxOffsetSurface(context, surface, 0, -d, b));
            heldB.reset(b);
            candidates[1] = b;
        }
        bool found = false;
        GkVector3d uvw;
        double distance = 0.0;
        // Takes a candidate only if the spine point drops onto it at less than half the offset.
        // With d = 2, the right side lies about 0 away and passes the limit of 1, while on a flat
        // support the wrong side lies about 4 away and fails.
        QXKALYXSPX_CHECK(QxDropPoint(candidates[k], P, tolerance, found, uvw, distance));
        if (!found || !(distance < std::fabs(d) / 2.0))
            continue;
        if (k == 1) {
            // Records that the side was changed but goes on to succeed. d is changed for the
            // caller too, so that its sign agrees with the surface returned.
            QxKalyxSpxReport(2342, __LINE__);
            d = -d;
            result = heldB.release();
        } else {
            result = heldA.release();
        }
        // The candidate not chosen goes with its holder.
        return 1000;
    }
    // Success with a null result means that neither side matched at this fraction. The overload
    // without f depends on this to tell a poor sample point from a real failure.
    return 1000;
}

long QxGetProperOffsetSurface(GkContext const& context, GkSurface* surface, GkBSplineCurve const* spine, double& d,
                              double tolerance, GkSurface*& result)
{
    result = nullptr;
    if (!spine)
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    // One spine point may project outside the support's bounds, so up to 128 fractions from
    // QxDoubleSequence are tried and the first that settles the side wins. An error from a try
    // ends the search at once, whereas a null result moves it on.
    for (unsigned int i = 1; i <= 128; ++i) {
        QXKALYXSPX_CHECK(QxGetProperOffsetSurface(context, surface, spine, d, tolerance, QxDoubleSequence(i), result));
        if (result)
            return 1000;
    }
    return QxKalyxSpxReport(1001, __LINE__);
}

// Cuts a cone whose range contains its apex down to the half that the blend touches. Other
// surfaces, elliptical cones, cones whose range excludes the apex, and calls without a spine pass
// through with status 1000. The neutral cone itself is rebounded, so later uses of it see the
// smaller range.
long ImproveIfCone(QxSpxSurface* surface, GkBSplineCurve const* spine, double r)
{
    QxSpxSurface* base = GetBaseSurface(surface);
    if (!base || base->GetMinorType() != QXKALYXSPX_CONE || !spine)
        return 1000;
    QxSpxCone* cone = static_cast<QxSpxCone*>(base);
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    QXKALYXSPX_CHECK(cone->GetParameterRange(umin, umax, vmin, vmax));
    double const apex = cone->GetApexV();
    if (apex < vmin || apex > vmax)
        return 1000;
    if (std::fabs(cone->GetRadius() - cone->GetMinorRadius()) > 1e-6)
        return 1000;
    double const ta = std::tan(cone->GetSemiAngle());
    // This is the sine of the semi-angle, obtained from its tangent: 0.75 gives 0.75 / 1.25 = 0.6.
    // The contact point of a ball of radius r is shifted along the axis by r times this sine, in a
    // direction that depends on the side of the cone the ball is on.
    double const k = ta / std::sqrt(1.0 + ta * ta);
    GkVector3d P;
    QXKALYXSPX_CHECK(spine->EvaluatePoint(spine->GetNaturalInterval().Evaluate(0.5), P));
    double x = 0, y = 0, z = 0;
    QXKALYXSPX_CHECK(cone->GetSystem().GlobalToLocal(QxConvertPoint(P), x, y, z));
    double const w = std::atan2(y, x) * 180.0 / kPi;
    // Both directions of the shift are tried at the same angle round the axis. Dividing by the V
    // scale turns axial height into the cone's own parameter, as Evaluate and the range both use
    // it.
    double const vA = (r * k + z) / cone->GetVScale();
    double const vB = (-r * k + z) / cone->GetVScale();
    point QA, QB;
    QXKALYXSPX_CHECK(cone->Evaluate(w, vA, QA));
    QXKALYXSPX_CHECK(cone->Evaluate(w, vB, QB));
    double const dA = std::fabs((QxConvertPoint(QA) - P).Length() - std::fabs(r));
    double const dB = std::fabs((QxConvertPoint(QB) - P).Length() - std::fabs(r));
    // The candidate whose distance from the spine point is closer to the radius is taken as the
    // contact. With a range of -10 to 10 and the apex at 0, a contact at 4 keeps 0 to 10, and one
    // at -4 keeps -10 to 0.
    double const chosen = dB > dA ? vA : vB;
    if (chosen < apex)
        vmax = apex;
    else
        vmin = apex;
    QXKALYXSPX_CHECK(cone->BoundInfinite(0.0, 360.0, vmin, vmax));
    return 1000;
}

// ---------------------------------------------------------------------------
// Supports
// ---------------------------------------------------------------------------

long QxSpxObjectToKalyx::ConvertBlendSupportSurface(GkBSplineCurve const* spine, double offset,
                                                    QxSpxBlendSupportBase const* support, double tolerance,
                                                    double fitTolerance, bool analytic,
                                                    QxStdAutoPtr<QxBlendSupportBase>& result)
{
    QxSpxSurface* surface = static_cast<QxSpxBlendSupportSurface const*>(support)->GetSurface();
    if (!surface)
        return QxKalyxSpxReport(1006, __LINE__);
    // Simple base shapes get a support built from their exact geometry. A case that leaves the
    // switch by break, rather than by return, falls through to the general route below, which
    // converts the surface and offsets it.
    if (analytic) {
        QxSpxSurface const* base = GetBaseSurface(surface);
        switch (GetBaseType(surface)) {
        case QXKALYXSPX_PLANE:
            result.reset(new QxBlendSupportPlane(static_cast<QxSpxPlane const*>(base)->GetSystem()));
            return result.get() ? 1000 : QxKalyxSpxReport(1002, __LINE__);
        case QXKALYXSPX_CYLINDER: {
            QxSpxCylinder const* c = static_cast<QxSpxCylinder const*>(base);
            result.reset(new QxBlendSupportCylinder(c->GetSystem(), c->GetRadius()));
            return result.get() ? 1000 : QxKalyxSpxReport(1002, __LINE__);
        }
        case QXKALYXSPX_SPHERE: {
            QxSpxSphere const* s = static_cast<QxSpxSphere const*>(base);
            result.reset(new QxBlendSupportSphere(QxConvertPoint(s->GetSystem().GetOrigin()), s->GetRadius(), offset));
            return result.get() ? 1000 : QxKalyxSpxReport(1002, __LINE__);
        }
        case QXKALYXSPX_TORUS: {
            QxSpxTorus const* t = static_cast<QxSpxTorus const*>(base);
            if (!t->IsDegenerate()) {
                result.reset(new QxBlendSupportTorus(t->GetSystem(), t->GetMajorRadius(), t->GetMinorRadius()));
                return result.get() ? 1000 : QxKalyxSpxReport(1002, __LINE__);
            }
            // A degenerate torus also needs to know which way its offset goes, and points of the
            // spine decide that. If none of the 128 samples settles it, held deletes the support
            // and the general route takes over.
            QxBlendSupportDegenerateTorus* torus = new QxBlendSupportDegenerateTorus(
                t->GetSystem(), t->GetMajorRadius(), t->GetMinorRadius(), offset);
            if (!torus)
                return QxKalyxSpxReport(1002, __LINE__);
            QxStdAutoPtr<QxBlendSupportBase> held(torus);
            for (unsigned int i = 1; i <= 128; ++i) {
                GkVector3d P;
                QXKALYXSPX_CHECK(spine->EvaluatePoint(spine->GetNaturalInterval().Evaluate(QxDoubleSequence(i)), P));
                bool found = false, flipped = false;
                QXKALYXSPX_CHECK(torus->CheckOffsetOrientation(P, tolerance, found, flipped));
                if (found) {
                    result.reset(held.release());
                    return 1000;
                }
            }
            break;
        }
        case QXKALYXSPX_BLEND: {
            QxSpxBlendSurface const* blend = static_cast<QxSpxBlendSurface const*>(base);
            if (!blend->GetSpine())
                break;
            GkBSplineCurve* other = nullptr;
            QXKALYXSPX_CHECK(ConvertCurve(3, blend->GetSpine(), other));
            // A spine closed within the model tolerance is closed: a zero
            // tolerance would call every spine open.
            if (other->IsClosed(other->GetNaturalInterval(), m_d3DTolerance)) {
                delete other;
                break;
            }
            // The new support takes over the converted spine once it exists. Until then the curve
            // belongs to this method, hence the deletes on the closed and the failed branch.
            result.reset(new QxBlendSupportBlendSurface(other, std::fabs(blend->GetLeftOffset()), offset));
            if (!result.get()) {
                delete other;
                return QxKalyxSpxReport(1002, __LINE__);
            }
            return 1000;
        }
        default:
            break;
        }
    }
    // Has to come before ConvertSurface, because it narrows the cone's bounds and the conversion
    // should see the narrowed range. For other shapes it does nothing.
    QXKALYXSPX_CHECK(ImproveIfCone(surface, spine, offset));
    GkSurface* converted = nullptr;
    QXKALYXSPX_CHECK(ConvertSurface(surface, true, converted));
    QxStdAutoPtr<GkSurface> heldSurface(converted);
    // A copy, because the search for the right side may flip the sign. The support below gets the
    // magnitude only, the side being already settled by the offset surface.
    double local = offset;
    GkSurface* offsetSurface = nullptr;
    QXKALYXSPX_CHECK(QxGetProperOffsetSurface(m_rContext, converted, spine, local, tolerance, offsetSurface));
    QxStdAutoPtr<GkSurface> heldOffset(offsetSurface);
    result.reset(new QxBlendSupportSurface(converted, offsetSurface, std::fabs(local), fitTolerance));
    if (!result.get())
        return QxKalyxSpxReport(1002, __LINE__);
    // The holders let go only after the support is known to exist, so a failed allocation still
    // frees both surfaces.
    heldSurface.release();
    heldOffset.release();
    return 1000;
}

long QxSpxObjectToKalyx::ConvertBlendSupport(GkBSplineCurve const* spine, double offset,
                                             QxSpxBlendSupportBase const* support, double tolerance,
                                             double fitTolerance, bool analytic,
                                             QxStdAutoPtr<QxBlendSupportBase>& result)
{
    if (!support)
        return QxKalyxSpxReport(1006, __LINE__);
    // Type 0 is a surface support and type 1 a curve support, which takes the magnitude of the
    // offset since a curve has no side. Any other type is refused with 1001.
    switch (support->GetType()) {
    case 0:
        QXKALYXSPX_CHECK(ConvertBlendSupportSurface(spine, offset, support, tolerance, fitTolerance, analytic, result));
        break;
    case 1: {
        QxSpxCurve const* neutral = static_cast<QxSpxBlendSupportCurve const*>(support)->GetCurve();
        GkBSplineCurve* curve = nullptr;
        QXKALYXSPX_CHECK(ConvertCurve(3, neutral, curve));
        result.reset(new QxBlendSupportCurve(curve, std::fabs(offset)));
        if (!result.get()) {
            delete curve;
            return QxKalyxSpxReport(1002, __LINE__);
        }
        break;
    }
    default:
        return QxKalyxSpxReport(1001, __LINE__);
    }
    return result.get() ? 1000 : QxKalyxSpxReport(1002, __LINE__);
}

// ---------------------------------------------------------------------------
// Skinning
// ---------------------------------------------------------------------------

long ConstRadiusBlendingInternal(GkContext const& context, GkBSplineCurve const* spine, double radius,
                                 QxBlendSupportBase const& first, QxBlendSupportBase const& second, double tolerance,
                                 bool ownSkinning, GkBSplineSurface*& result)
{
    // The skeleton ties the spine, the radius and the two supports together. It proposes the
    // sample parameters and then delivers one cross-section curve per sample, which the skinning
    // below joins into a surface.
    QxBlendSkeleton skeleton(spine, radius, first, second, tolerance);
    GkTA<double> samples(context);
    QXKALYXSPX_CHECK(skeleton.GetSuggestedSampleParameters(spine, samples));
    QxStdVector<GkBSplineCurve*> sections;
    QxKalyxSpxOwned<GkBSplineCurve> owned{sections};
    QxStdVector<double> parameters;
    unsigned int failures = 0;
    for (unsigned long i = 0; i < samples.GetSize(); ++i) {
        QxStdAutoPtr<GkBSplineCurve> section;
        if (skeleton.GetSection(context, samples[i], section) != 1000 || !section.get()) {
            // Two failed sections are tolerated wherever they occur; the third ends the attempt,
            // even if it does not follow the others directly. A skipped sample adds neither a
            // section nor a parameter, so the two lists keep matching index by index.
            if (++failures >= 3)
                return QxKalyxSpxReport(1001, __LINE__);
            continue;
        }
        QXKALYXSPX_CHECK(QxKalyxSpxAppend(sections, section.release()));
        parameters.push_back(samples[i]);
    }
    QXKALYXSPX_CHECK(QxFOIsOkay(parameters));
    if (ownSkinning) {
        QxStdVector<double> knots;
        QXKALYXSPX_CHECK(GetKnotsFromParameters(parameters, 3, knots));
        QxStdAutoPtr<GkBSplineSurface> skinned;
        QXKALYXSPX_CHECK(SkinCompatiableCurves(context, sections, parameters, 3, knots, skinned));
        result = skinned.release();
        return 1000;
    }
    GkTA<GkBSplineCurve*> curves(context);
    GkTA<double> at(context);
    for (unsigned int i = 0; i < sections.size(); ++i) {
        curves.Add(sections[i]);
        at.Add(parameters[i]);
    }
    // The kernel's skinning needs curves with a common knot structure. The array holds the same
    // pointers as sections, so this step changes those curves themselves.
    QXKALYXSPX_CHECK(GkBSplineCurve::SyncronizeKnotsOfCurves(curves, 1e-8, 0.0));
    GkBSplineSurface* made = nullptr;
    QXKALYXSPX_CHECK(GkBSplineSurface::CreateSkinnedSurface(context, curves, 1, GK_SURF_PARAM_V, 0.0, nullptr, nullptr, 0, &at,
                                                    nullptr, made, 3));
    result = made;
    return 1000;
}

// Turns the algorithm choice into one or two attempts, where true in order stands for the own
// skinning and false for the kernel's. An unknown choice is refused before any work is done.
long ConstRadiusBlending(GkContext const& context, GkBSplineCurve const* spine, double radius,
                         QxBlendSupportBase const& first, QxBlendSupportBase const& second, double tolerance,
                         QxSkinningAlgorithm algorithm, GkBSplineSurface*& result)
{
    bool order[2];
    int tries = 0;
    switch (algorithm) {
    case QX_SKIN_KERNEL_THEN_OWN:
        order[0] = false, order[1] = true, tries = 2;
        break;
    case QX_SKIN_OWN_THEN_KERNEL:
        order[0] = true, order[1] = false, tries = 2;
        break;
    case QX_SKIN_KERNEL_ONLY:
        order[0] = false, tries = 1;
        break;
    case QX_SKIN_OWN_ONLY:
        order[0] = true, tries = 1;
        break;
    default:
        return QxKalyxSpxReport(1001, __LINE__);
    }
    long status = 1001;
    // Each attempt builds its sections afresh, so knots altered by a first kernel try do not reach
    // the second. Only the status of the last attempt is reported when none succeeds.
    for (int i = 0; i < tries && status != 1000; ++i) {
        result = nullptr;
        status = ConstRadiusBlendingInternal(context, spine, radius, first, second, tolerance, order[i], result);
    }
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    return 1000;
}

// ---------------------------------------------------------------------------
// Rebuilding a blend
// ---------------------------------------------------------------------------

long QxSpxObjectToKalyx::ConvertSurfaceInternal(QxSpxBlendSurface const* blend, GkTA<GkBSplineSurface*>& surfaces)
{
    if (!blend)
        return QxKalyxSpxReport(1006, __LINE__);
    // A blend without a spine cannot be rebuilt, so it gets its own status, 2328, instead of the
    // general 1001.
    if (!blend->GetSpine())
        return QxKalyxSpxReport(2328, __LINE__);
    GkBSplineCurve* spine = nullptr;
    QXKALYXSPX_CHECK(ConvertCurve(3, blend->GetSpine(), spine));
    QxStdAutoPtr<GkBSplineCurve> heldSpine(spine);
    QxStdAutoPtr<QxBlendSupportBase> left, right;
    QXKALYXSPX_CHECK(ConvertBlendSupport(spine, blend->GetLeftOffset(), blend->GetLeftSupport(), m_d3DTolerance,
                                 blend->GetFitTolerance(), true, left));
    QXKALYXSPX_CHECK(ConvertBlendSupport(spine, blend->GetRightOffset(), blend->GetRightSupport(), m_d3DTolerance,
                                 blend->GetFitTolerance(), true, right));
    GkBSplineSurface* made = nullptr;
    // The radius is the magnitude of the left offset alone. The right offset is used only to build
    // its own support.
    QXKALYXSPX_CHECK(ConstRadiusBlending(m_rContext, spine, std::fabs(blend->GetLeftOffset()), *left, *right, m_d3DTolerance,
                                 m_eSkinning, made));
    // The surface stays with held while its attributes are attached, so a failure there frees it.
    // It goes into the array only when complete.
    QxStdAutoPtr<GkBSplineSurface> held(made);
    QXKALYXSPX_CHECK(ConvertAttributes(blend, made));
    surfaces.Add(held.release());
    return 1000;
}

long QxSpxObjectToKalyx::ConvertSurface(QxSpxBlendSurface const* blend, GkTA<GkBSplineSurface*>& surfaces)
{
    QXKALYXSPX_CHECK(ConvertSurfaceInternal(blend, surfaces));
    return 1000;
}

long QxSpxObjectToKalyx::ConvertSurface(QxSpxBlendSurface const* blend, GkBrep*& result)
{
    result = nullptr;
    GkTA<GkBSplineSurface*> surfaces(m_rContext);
    long status = ConvertSurface(blend, surfaces);
    if (status != 1000) {
        for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
            delete surfaces[i];
        return QxKalyxSpxReport(status, __LINE__);
    }
    QxStdAutoPtr<GkBrep> brep(new (m_rContext) GkBrep);
    if (!brep.get()) {
        for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
            delete surfaces[i];
        return QxKalyxSpxReport(1002, __LINE__);
    }
    brep->SetTolerance(m_d3DTolerance);
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        GkFace* face = nullptr;
        // After a first failure the loop runs on without making faces, so that the remaining
        // surfaces are still visited. A face that stayed null means that the B-rep did not take
        // the surface, which is then deleted here.
        status = status == 1000 ? brep->CreateFaceFromSurface(surfaces[i], surfaces[i]->GetNaturalUVDomain(), face)
                                : status;
        if (status != 1000 && !face)
            delete surfaces[i];
    }
    // The general failure 1001 is turned into 2202 so that a caller can tell a failed face from
    // other errors. Other codes pass unchanged.
    if (status == 1001)
        status = 2202;
    // A B-rep that failed part-way is no result: it goes, and out stays empty.
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    result = brep.release();
    return 1000;
}

// Returns a single surface. If the rebuild gave several, the one closest to the reference
// vertices, which ConvertTrimmedCurveOnBlend fills with its end points, is chosen; the others are
// left to owned.
long QxSpxObjectToKalyx::ConvertSurface(QxSpxBlendSurface const* blend, GkSurface*& result)
{
    result = nullptr;
    GkTA<GkBSplineSurface*> surfaces(m_rContext);
    QxKalyxSpxOwnedArray<GkBSplineSurface> owned{surfaces};
    QXKALYXSPX_CHECK(ConvertSurface(blend, surfaces));
    if (surfaces.GetSize() == 0)
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    unsigned long best = 0;
    if (surfaces.GetSize() > 1) {
        double bestScore = 1e50;
        for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
            double score = 0.0;
            for (unsigned int p = 0; p < m_aCurrentVerticesReference.size(); ++p) {
                bool found = false;
                GkVector3d uvw;
                double distance = 0.0;
                QXKALYXSPX_CHECK(QxDropPoint(surfaces[i], m_aCurrentVerticesReference[p], 10.0 * m_d3DTolerance, found, uvw,
                                     distance));
                // A surface that misses even one vertex gets the score 1e50, so it loses to any
                // that reaches them all. Scores of 1e50 and 0.002 select the second; if all miss,
                // the first is kept. With no reference vertices every score is 0 and the first
                // wins as well.
                if (!found) {
                    score = 1e50;
                    break;
                }
                score += distance;
            }
            if (score < bestScore) {
                bestScore = score;
                best = i;
            }
        }
    }
    result = surfaces[best];
    // The entry is cleared so that owned no longer refers to the surface now held by the caller.
    surfaces[best] = nullptr;
    return 1000;
}

// ---------------------------------------------------------------------------
// Rails
// ---------------------------------------------------------------------------

long DistanceToCurve(GkBSplineCurve const* curve, GkVector3d const& point, double tolerance, double& distance)
{
    // The value 1e50 stands for out of reach. The status is 1000 even for a null curve or a failed
    // projection, so callers must look at the distance.
    distance = 1e50;
    if (!curve)
        return 1000;
    int found = 0;
    double t = 0.0, d = 0.0;
    if (curve->DropPoint(curve->GetNaturalInterval(), point, nullptr, tolerance, nullptr, found, t, d) == 1000 &&
        found)
        distance = d;
    return 1000;
}

long QxSpxObjectToKalyx::MakeCurveFromRailInternal(QxSpxBlendSurface const* blend, GkBSplineCurve const* spine,
                                                   GkVector3d const& start, GkVector3d const& end, double startU,
                                                   double endU, QxStdVector<point> const& chart, double tolerance,
                                                   QxStdVector<GkBSplineCurve*>& curves)
{
    QxStdAutoPtr<QxBlendSupportBase> left, right;
    QXKALYXSPX_CHECK(ConvertBlendSupport(spine, blend->GetLeftOffset(), blend->GetLeftSupport(), tolerance,
                                 blend->GetFitTolerance(), true, left));
    QXKALYXSPX_CHECK(ConvertBlendSupport(spine, blend->GetRightOffset(), blend->GetRightSupport(), tolerance,
                                 blend->GetFitTolerance(), true, right));
    double const R = std::fabs(blend->GetLeftOffset());
    QxBlendSkeleton skeleton(spine, R, *left, *right, tolerance);
    GkTA<double> samples(m_rContext);
    QXKALYXSPX_CHECK(skeleton.GetSuggestedSampleParameters(spine, samples));
    QxStdVector<GkVector3d> points[2];
    QxStdVector<double> parameters[2];
    for (unsigned long i = 0; i < samples.GetSize(); ++i) {
        bool found = false;
        GkVector3d C, T, contact[2];
        QXKALYXSPX_CHECK(skeleton.GetBlendPoints(samples[i], found, C, T, contact[0], contact[1]));
        if (!found)
            continue;
        for (int r = 0; r < 2; ++r) {
            std::uint32_t const n = points[r].size();
            // Contacts that have not moved beyond the tolerance since the last kept one are
            // dropped, because coincident points are poor input for interpolation. Each rail has
            // its own parameter list, since one may stand still, as on a curve support, while the
            // other advances.
            if (n && (contact[r] - points[r][n - 1]).Length() <= tolerance)
                continue;
            points[r].push_back(contact[r]);
            parameters[r].push_back(samples[i]);
            QXKALYXSPX_CHECK(QxFOIsOkay(points[r]));
            QXKALYXSPX_CHECK(QxFOIsOkay(parameters[r]));
        }
    }
    QxStdAutoPtr<GkBSplineCurve> rails[2];
    double distances[2][2];
    for (int r = 0; r < 2; ++r) {
        distances[r][0] = distances[r][1] = 1e50;
        if (points[r].size() < 2)
            continue;
        // A cubic needs four points: fewer are interpolated at the highest
        // degree they carry.
        unsigned int const degree = points[r].size() >= 4 ? 3u : points[r].size() - 1u;
        GkBSplineCurve* rail = nullptr;
        QXKALYXSPX_CHECK(InterpolateCurve(m_rContext, 3, degree, parameters[r], points[r], rail));
        rails[r].reset(rail);
        // The search reach is a tenth of the radius: with R = 5, an end point more than 0.5 from
        // the rail counts as out of reach and leaves the distance at 1e50.
        DistanceToCurve(rail, start, R / 10.0, distances[r][0]);
        DistanceToCurve(rail, end, R / 10.0, distances[r][1]);
    }
    if (distances[0][0] == 1e50 && distances[0][1] == 1e50 && distances[1][0] == 1e50 && distances[1][1] == 1e50)
        return QxKalyxSpxReport(1001, __LINE__);
    // The rail nearer to both end points together is taken, and a tie goes to the second. A rail
    // that was not built has the sum 2e50, and the check above ensures that at least one sum is
    // smaller, so the chosen rail exists.
    int const chosen = distances[0][0] + distances[0][1] < distances[1][0] + distances[1][1] ? 0 : 1;
    GkBSplineCurve* rail = rails[chosen].get();
    // The rail runs in the direction of the samples. It is reversed once if u rises from start to
    // end and once more if it is the first rail, so when both hold the two reversals cancel.
    if (endU > startU)
        QXKALYXSPX_CHECK(ReverseGkCurve(*rail));
    if (chosen == 0)
        QXKALYXSPX_CHECK(ReverseGkCurve(*rail));
    // On a closed rail the end points cannot tell the direction, so the chart decides where there
    // is one. It needs a third point clearly away from the first, otherwise the chart shows no
    // direction either.
    if (rail->IsClosed(rail->GetNaturalInterval(), tolerance) && chart.size() > 2 &&
        (QxConvertPoint(chart[0]) - QxConvertPoint(chart[2])).Length() > tolerance) {
        bool reversed = false;
        QXKALYXSPX_CHECK(DoesCurveOrientationMatchChart(rail, chart, reversed));
        if (reversed)
            QXKALYXSPX_CHECK(ReverseGkCurve(*rail));
    }
    // The pieces between the end points are put into curves, while the full rail stays with rails
    // and is freed on return.
    QXKALYXSPX_CHECK(TrimCurve(rail, start, end, tolerance, curves));
    return 1000;
}

long QxSpxObjectToKalyx::MakeCurveFromRail(QxSpxBlendSurface const* blend, GkBSplineCurve const* spine,
                                           GkVector3d const& start, GkVector3d const& end, double startU, double endU,
                                           QxStdVector<point> const& chart, double tolerance,
                                           QxStdVector<GkBSplineCurve*>& curves)
{
    return MakeCurveFromRailInternal(blend, spine, start, end, startU, endU, chart, tolerance, curves);
}

// ---------------------------------------------------------------------------
// Trimmed curves on blends
// ---------------------------------------------------------------------------

bool QxIsStraight(QxSpxCurve const* curve)
{
    if (!curve)
        return false;
    if (curve->GetMinorType() == 1)
        return true;
    QxSpxStack workspace;
    ::curve* record = nullptr;
    // Any other curve type is judged by its spline form. A curve that cannot be converted counts
    // as not straight, so a failure here only makes the caller refuse it.
    if (curve->MakeSingleNurbs(workspace(), QxSpxCurveNurbsExact, 1e-6, record) != 1000 || !record)
        return false;
    int last = -1, knots = -1;
    short degree = 0;
    U_curbre(record, &last, nullptr, &degree, &knots, nullptr);
    // One span of degree 1: a polyline of several legs is not straight.
    return degree == 1 && last == 1;
}

long QxSpxObjectToKalyx::ConvertTrimmedCurveOnBlend(unsigned int dimension, QxSpx3DTrimmedCurve const* trimmed,
                                                    QxStdVector<GkBSplineCurve*>& curves)
{
    double const tolerance = dimension == 2 ? m_dUVTolerance : m_d3DTolerance;
    if (tolerance == 0.0)
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    // The rail and the lifted line are model-space curves: a parameter-space
    // request cannot be answered from them.
    if (dimension != 3)
        return QxKalyxSpxReport(1005, __LINE__);
    point a, b;
    QXKALYXSPX_CHECK(trimmed->GetEndPoints(a, b));
    GkVector3d const P0 = QxConvertPoint(a), P1 = QxConvertPoint(b);
    QxVectorSaver<GkVector3d> saver(m_aCurrentVerticesReference);
    // The end points are stored as reference vertices before any surface is rebuilt, because the
    // ConvertSurface overload that returns one surface uses them to choose among several.
    m_aCurrentVerticesReference.push_back(P0);
    m_aCurrentVerticesReference.push_back(P1);
    if (QxFOIsOkay(m_aCurrentVerticesReference) != 1000)
        return QxKalyxSpxReport(1002, __LINE__);
    QxSpxCurve const* base = trimmed->GetBaseCurve();
    QxStdVector<point> chart;
    // The chart is kept for the direction test on closed rails, and base is moved on to the curve
    // beneath. Without a charted curve the chart stays empty and that test is skipped.
    if (IsChartedCurveOnBlend(base)) {
        chart = static_cast<QxSpxChartedCurve const*>(base)->GetChart();
        QXKALYXSPX_CHECK(QxFOIsOkay(chart));
        base = static_cast<QxSpxChartedCurve const*>(base)->GetBaseCurve();
    }
    if (!IsCurveOnBlend(base))
        return QxKalyxSpxReport(1005, __LINE__);
    QxSpxCurveOnSurface const* onSurface = static_cast<QxSpxCurveOnSurface const*>(base);
    QxSpxCurve const* uvCurve = onSurface->GetCurve();
    QxSpxSurface const* surface = onSurface->GetSurface();
    QxSpxSurface const* held = surface;
    // Only a single inversion is looked through; the surface below it must be the blend itself.
    // This check is what makes the cast to a blend further down valid.
    if (held->GetMinorType() == QXKALYXSPX_INVERTED) {
        held = static_cast<QxSpxInvertedSurface const*>(held)->GetBaseSurface();
        if (!held || held->GetMinorType() != QXKALYXSPX_BLEND)
            return QxKalyxSpxReport(1005, __LINE__);
    } else if (held->GetMinorType() != QXKALYXSPX_BLEND) {
        return QxKalyxSpxReport(1001, __LINE__);
    }
    // The indirect route joins two parameter points by a straight line, so it can only reproduce
    // curves that are straight in the surface's parameters. Anything else is refused here.
    if (!uvCurve || !(QxTestForIsoCurve(uvCurve, 1e-4) || QxIsStraight(uvCurve)))
        return QxKalyxSpxReport(1005, __LINE__);
    QxSpxBlendSurface const* blend = static_cast<QxSpxBlendSurface const*>(held);
    // Bounding changes the blend: an infinite one is bounded on a copy.
    QxStdAutoPtr<QxSpxSurface> bounded;
    if (blend->IsInfinite()) {
        QxSpxSurface* copy = nullptr;
        QXKALYXSPX_CHECK(blend->MakeCopy(copy));
        bounded.reset(copy);
        minmaxbox box;
        SetBoxToPoint(a, box);
        AddPointToBox(b, box);
        // The box round the two end points grows by the sum of both offset magnitudes, so offsets
        // of 3 and -3 widen it by 6. This leaves room for the spine and the supports, which lie
        // away from the curve itself.
        ExpandBoxAbsolute(box, std::fabs(blend->GetRightOffset()) + std::fabs(blend->GetLeftOffset()));
        QXKALYXSPX_CHECK(copy->BoundInfinite(&box));
        blend = static_cast<QxSpxBlendSurface const*>(copy);
    }
    QxStdAutoPtr<GkBSplineCurve> spine;
    if (blend->GetSpine()) {
        GkBSplineCurve* converted = nullptr;
        QXKALYXSPX_CHECK(ConvertCurve(3, blend->GetSpine(), converted));
        spine.reset(converted);
    }
    if (spine.get() && uvCurve->IsIsoParameterCurveLoop()) {
        point s, e;
        QXKALYXSPX_CHECK(uvCurve->GetEndPoints(s, e));
        // A v of 0 at both ends or 1 at both ends means that the curve runs along a border of the
        // blend. It is then one of the two rails and can be built from the contact points, without
        // rebuilding the surface.
        if (IsZeroAndZeroOrOneAndOne(s.y, e.y)) {
            // The size on entry marks what the rail attempt adds. If it fails, just those curves
            // are deleted and cut off, so the caller's earlier ones survive and the indirect route
            // starts clean.
            unsigned int const entry = curves.size();
            long status = MakeCurveFromRail(blend, spine.get(), P0, P1, s.x, e.x, chart, tolerance, curves);
            if (status == 1000)
                return 1000;
            for (unsigned int i = entry; i < curves.size(); ++i)
                delete curves[i];
            curves.resize(entry);
            QXKALYXSPX_CHECK(QxFOIsOkay(curves));
            QXKALYXSPX_CHECK(m_rLogger.Send(QX_MESSAGE_WARNING, "Unable to directly make rail.  Trying indirect method."));
        }
    }
    // The indirect route rebuilds the blend as a spline surface, finds the parameters of the two
    // end points on it, draws a line between them and lifts that line into space.
    GkSurface* rebuilt = nullptr;
    QXKALYXSPX_CHECK(ConvertSurface(blend, rebuilt));
    QxStdAutoPtr<GkSurface> S(rebuilt);
    GkVector3d A, B;
    QXKALYXSPX_CHECK(QxDropPoint(rebuilt, P0, tolerance, A));
    QXKALYXSPX_CHECK(QxDropPoint(rebuilt, P1, tolerance, B));
    GkExtent2d const domain = rebuilt->GetNaturalUVDomain();
    // When the end points coincide, both drop to the same parameters and the line would have no
    // length. The curve is then taken to run once along the whole u range at the v of the first
    // point.
    if ((P0 - P1).Length() < tolerance) {
        A = GkVector3d(domain.GetMin().x, A.y, 0.0);
        B = GkVector3d(domain.GetMax().x, A.y, 0.0);
    }
    auto swap = [&A, &B]() {
        GkVector3d const t = A;
        A = B;
        B = t;
    };
    // The swaps from here on add up, so an even number of them leaves the direction as it was. The
    // first compares the rebuilt surface with the spine: points at 0.2 and 0.4 of the spine should
    // have rising u. The next follows the direction of the original parameter curve.
    if (spine.get()) {
        GkVector3d q1, q2, uv1, uv2;
        QXKALYXSPX_CHECK(spine->EvaluatePoint(spine->GetNaturalInterval().Evaluate(0.2), q1));
        QXKALYXSPX_CHECK(spine->EvaluatePoint(spine->GetNaturalInterval().Evaluate(0.4), q2));
        QXKALYXSPX_CHECK(QxDropPoint(rebuilt, q1, tolerance, uv1));
        QXKALYXSPX_CHECK(QxDropPoint(rebuilt, q2, tolerance, uv2));
        if (uv2.x < uv1.x)
            swap();
        point s, e;
        QXKALYXSPX_CHECK(uvCurve->GetEndPoints(s, e));
        if (s.x > e.x)
            swap();
    }
    double const vCentre = domain.GetMin().y + 0.5 * (domain.GetMax().y - domain.GetMin().y);
    // A is read after the earlier swaps. For a curve along v = constant both ends lie on the same
    // half, so the test depends on the side of the blend, matching the extra reversal that
    // MakeCurveFromRailInternal gives one of its rails.
    if (A.y > vCentre)
        swap();
    if (blend->WasSpineReversed())
        swap();
    GkBSplineCurve* line = nullptr;
    QXKALYXSPX_CHECK(GkBSplineCurve::CreateLineSegment(m_rContext, 2, A, B, line, 0));
    QxStdAutoPtr<GkBSplineCurve> heldLine(line);
    double deviation = 0.0;
    GkBSplineCurve* lifted = nullptr;
    // The line lives in the surface's parameter space with dimension 2; lifting gives the curve in
    // model space. heldLine frees the line afterwards, while lifted passes to the caller through
    // curves.
    QXKALYXSPX_CHECK(rebuilt->LiftCurve(m_rContext, domain, *line, line->GetNaturalInterval(), tolerance, deviation, lifted,
                                1));
    curves.push_back(lifted);
    if (QxFOIsOkay(curves) != 1000) {
        delete lifted;
        return QxKalyxSpxReport(1002, __LINE__);
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Circular sections of a constant-radius blend
// ---------------------------------------------------------------------------

long GetSplinePointCylinderHeight(GkBSplineCurve const* spine, double t, double, GkVector3d const& point,
                                  double& height)
{
    // The height is the signed distance of the point from the plane across the spine at t,
    // positive on the side the tangent points to. It is 0 when the point lies in that plane, which
    // is what FindPointOnSpine searches for.
    GkExtent1d const interval = spine->GetNaturalInterval();
    GkVector3d at[2];
    QXKALYXSPX_CHECK(spine->Evaluate(t, 1, t < interval.Evaluate(0.5) ? 1 : 0, at));
    QxCoordinateSystem system;
    QXKALYXSPX_CHECK(system.SetSystemNormal(QxConvertPoint(at[0]), QxConvertVector(at[1])));
    double x = 0.0, y = 0.0;
    QXKALYXSPX_CHECK(system.GlobalToLocal(QxConvertPoint(point), x, y, height));
    return 1000;
}

// Finds the spine parameter whose normal plane contains the point. Fourteen evenly spaced probes
// find a starting place, and steps of shrinking size then close in on it until the height is below
// 1e-6.
long FindPointOnSpine(GkBSplineCurve const* spine, double r, GkVector3d const& point, double& t)
{
    GkExtent1d const interval = spine->GetNaturalInterval();
    double bestS = 0.0, bestHeight = 1e50;
    bool found = false;
    // The height at fraction s; a point in the normal plane there is the
    // answer, a nearer one the new best.
    auto probe = [&](double s) {
        double height = 0.0;
        long status = GetSplinePointCylinderHeight(spine, interval.Evaluate(s), r, point, height);
        // Other probes replace the best only when they are nearer in magnitude, so a step that
        // overshoots is forgotten and the next, shorter one starts from the same place.
        if (status == 1000 && std::fabs(height) < 1e-6) {
            t = interval.Evaluate(s);
            found = true;
        } else if (status == 1000 && std::fabs(height) < std::fabs(bestHeight)) {
            bestS = s;
            bestHeight = height;
        }
        return status;
    };
    for (int i = 0; i <= 13 && !found; ++i)
        QXKALYXSPX_CHECK(probe(i == 13 ? 1.0 : i / 13.0));
    if (found)
        return 1000;
    if (!(std::fabs(bestHeight) < 1e50))
        return QxKalyxSpxReport(1001, __LINE__);
    // The first step is half the spacing of the probes and is halved each round. A negative height
    // means that the point lies behind the plane, so the search moves back: from 4/13 the next
    // probe is at 4/13 - 1/26 = 7/26.
    double step = 1.0 / 26.0;
    for (int i = 0; i < 50 && !found; ++i, step /= 2.0) {
        double const s = bestHeight < 0.0 ? bestS - step : bestS + step;
        // A step past either end means that the point lies beyond the spine's reach. The best
        // fraction so far is accepted as the answer, although its height is not below 1e-6.
        if (s < 0.0 || s > 1.0) {
            t = interval.Evaluate(bestS);
            return 1000;
        }
        QXKALYXSPX_CHECK(probe(s));
    }
    if (found)
        return 1000;
    return QxKalyxSpxReport(1001, __LINE__);
}

// Makes the arc of radius r that runs from one point to the other across the spine. Its centre is
// the spine point whose normal plane holds from, and its x axis aims at from, so the arc starts at
// about 0 degrees.
long GetBlendIsoCircle(GkContext const& context, GkBSplineCurve const* spine, double r, GkVector3d const& from,
                       GkVector3d const& to, GkBSplineCurve*& result)
{
    double t = 0.0;
    QXKALYXSPX_CHECK(FindPointOnSpine(spine, r, from, t));
    GkVector3d at[2];
    QXKALYXSPX_CHECK(spine->Evaluate(t, 1, t < spine->GetNaturalInterval().Evaluate(0.5) ? 1 : 0, at));
    GkAxis2Placement placement;
    QXKALYXSPX_CHECK(placement.SetSTEPCanonical(at[0], at[1], from - at[0]));
    GkAxis2Placement inverse;
    placement.Invert(inverse);
    GkVector3d a, b;
    inverse.TransformPoint(from, a);
    inverse.TransformPoint(to, b);
    double const a0 = std::atan2(a.y, a.x) * 180.0 / kPi;
    double a1 = std::atan2(b.y, b.x) * 180.0 / kPi;
    // The end angle is raised above the start so that the arc always runs in the positive
    // direction. An end at -90 degrees becomes 270, and equal points give a full circle instead of
    // an empty arc.
    if (a1 <= a0)
        a1 += 360.0;
    QXKALYXSPX_CHECK(GkBSplineCurve::CreateCircleSegment(context, 3, placement, r, a0, a1, GK_NURB_CIRCLE_QUADRATIC,
                                                        result));
    return 1000;
}
