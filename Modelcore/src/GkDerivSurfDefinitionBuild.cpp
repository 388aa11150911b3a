// Derivative surfaces: sample vectors along curves, the Taylor sections built
// from them and the skinned surfaces, iso-derivative surfaces, surfaces along
// free curves and the composite surfaces along chains of curves.

#include "GkDerivSurfDefinition.h"
#include "GkDerivSurfDefinitionInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBlendSurface.h"
#include "GkCacheMgr.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkTArray.h"
#include "GkTList.h"
#include "gkos_error.h"

#include <cmath>

#define GK_DERIV_REPORT(code) gkos_ErrorMessage((long)(code), "GkDerivSurfDefinition", __LINE__, (unsigned short const*)0)

namespace {

// Compared with squared lengths, so it stands for a length of 1e-12. Vectors below it are taken to
// have no direction.
const double kZeroSquared = 1e-24;
const double kDegree = 3.141592653589793 / 180.0;

// v turned by angle (degrees) about the unit axis.
GkVector3d my_rotate(const GkVector3d& v, const GkVector3d& axis, double degrees)
{
    // The rotation formula for a unit axis, with the vector product written as axis * v; an axis
    // of any other length would distort the result. Turning (1, 0, 0) by 90 degrees about (0, 0,
    // 1) gives (0, 1, 0).
    double const angle = degrees * kDegree;
    double const c = std::cos(angle);
    double const s = std::sin(angle);
    return c * v + s * (axis * v) + ((1.0 - c) * axis.Dot(v)) * axis;
}

// Deletes every curve still held when the scope ends.
class my_CurveList {
public:
    my_CurveList() : m_aCurves(0, nullptr, 0) {}
    ~my_CurveList()
    {
        for (unsigned long i = 0; i < m_aCurves.GetSize(); ++i)
            delete m_aCurves[i];
    }
    my_CurveList(const my_CurveList&) = delete;
    my_CurveList& operator=(const my_CurveList&) = delete;
    GkTA<GkBSplineCurve*> m_aCurves;
};

const char* const kFamily = "GkDerivSurfDefinition";

long my_first_solution(const GkSurface& surface, const GkExtent2d& domain, const GkVector3d& point, double tolerance,
                       GkVector2d& uv)
{
    return my_deriv_first_solution(surface, domain, point, tolerance, kFamily, uv);
}

long my_drop(const GkSurface& surface, const GkVector2d& uv, const GkVector3d& vector, GkVector2d& duv)
{
    return my_deriv_drop(surface, uv, vector, kFamily, duv);
}

// The second and third cross derivatives along duv; a section of order two
// takes no third.
long my_higher_derivs(const GkSurface& surface, const GkVector2d& uv, const GkVector2d& duv, unsigned long order,
                      GkVector3d& D2, GkVector3d& D3)
{
    long const status = surface.ComputeHigherOrderDerivs(uv, duv, D2, &D3, nullptr);
    if (status != 1000) {
        GK_DERIV_REPORT(status);
        return status;
    }
    // D3 is requested in either case. Clearing it matters because my_taylor_section adds D3 into
    // the end values whatever the order, so a section of order two would otherwise mix in a third
    // derivative.
    if (order == 2)
        D3 = GkVector3d(0.0, 0.0, 0.0);
    return 1000;
}

// The same, along the parameter-plane direction of the cross derivative D1.
long my_dropped_higher_derivs(const GkSurface& surface, const GkVector2d& uv, const GkVector3d& D1,
                              unsigned long order, GkVector3d& D2, GkVector3d& D3)
{
    GkVector2d duv;
    long const status = my_drop(surface, uv, D1, duv);
    if (status != 1000)
        return status;
    return my_higher_derivs(surface, uv, duv, order, D2, D3);
}

// The single-span section leaving P with the given cross derivatives: it
// reproduces P + u D1 + u^2 D2 / 2 + u^3 D3 / 6 on [0, 1].
long my_taylor_section(const GkContext& context, const GkVector3d& P, const GkVector3d& D1,
                                 const GkVector3d& D2, const GkVector3d& D3, unsigned long order,
                                 GkBSplineCurve*& section)
{
    section = nullptr;
    // Position, first and second derivative of the series at u = 1. With P at the origin, D1 = (1,
    // 0, 0), D2 = (0, 2, 0) and D3 zero, they are (1, 1, 0), (1, 2, 0) and (0, 2, 0).
    GkVector3d const E = P + D1 + 0.5 * D2 + (1.0 / 6.0) * D3;
    GkVector3d const E1 = D1 + D2 + 0.5 * D3;
    GkVector3d const E2 = D2 + D3;
    GkVector3d points[2] = {P, E};
    GkVector3d tangents[2] = {D1, E1};
    GkVector3d higher[4] = {D2, E2, D3, D3};
    GkTA<GkVector3d> pointList(2, points, 2), tangentList(2, tangents, 2), higherList(4, higher, 4);
    // The degree follows the number of end conditions: two points and two tangents fix a cubic,
    // two second derivatives more need degree 5 and two thirds degree 7. The series is itself a
    // cubic, so it meets all of them. For orders 0 and 1 the callers pass D2 and D3 as zero, which
    // makes the section a straight line.
    unsigned long degree = 3;
    GkTA<GkVector3d>* derivatives = nullptr;
    if (order == 2) {
        degree = 5;
        // The list holds both second derivatives first and both thirds after them, so cutting it
        // to two leaves the seconds.
        higherList.SetSize(2);
        derivatives = &higherList;
    } else if (order >= 3) {
        degree = 7;
        derivatives = &higherList;
    }
    long const status = GkBSplineCurve::CreateInterpolatingCurve(context, GK_PARAM_CHORD_LENGTH, 3, degree, pointList,
                                                                 tangentList, derivatives, 0, section);
    if (status != 1000) {
        delete section;
        section = nullptr;
        GK_DERIV_REPORT(status);
    }
    return status;
}

// Turns the surface so that its u runs along the base, the corner at the
// largest u and smallest v being the base's end.
long my_base_along_u(GkBSplineSurface& surface, const GkVector3d& baseEnd)
{
    // Compares the two corners next to the smallest one: the far end in u and the far end in v. If
    // the v corner lies nearer to the base's end, the surface has its base in v and is swapped. A
    // tie leaves it alone.
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    GkVector3d endAlongU, endAlongV;
    long status = surface.EvaluatePoint(GkVector2d(domain.GetMax().x, domain.GetMin().y), endAlongU);
    if (status == 1000)
        status = surface.EvaluatePoint(GkVector2d(domain.GetMin().x, domain.GetMax().y), endAlongV);
    if (status == 1000 && (endAlongV - baseEnd).Length() < (endAlongU - baseEnd).Length())
        status = surface.SwapUV();
    return status;
}

// The sections all start on the base curve, so the skin runs along it
// without being handed it: the skinning routine would read a curve in that
// place as the cross tangents of the first section.
long my_skin(const GkContext& context, double tolerance, GkBSplineCurve*, my_CurveList& sections,
             GkTA<double>& parameters, GkBSplineSurface*& surface)
{
    long status = GkBSplineSurface::CreateSkinnedSurface(context, sections.m_aCurves, 1, 0, tolerance, nullptr,
                                                         nullptr, 0, &parameters, nullptr, surface, 3);
    // Derivative surfaces run along their base in u and across it in v: the
    // composite corners and the edgeuse patches read their iso lines so.
    unsigned long const count = sections.m_aCurves.GetSize();
    // Every section starts on the base, so the start of the last one is the end of the base, which
    // my_base_along_u needs to tell the two directions apart.
    GkBSplineCurve* const lastSection = count ? sections.m_aCurves[count - 1] : nullptr;
    if (status == 1000 && surface && lastSection) {
        GkVector3d baseEnd;
        status = lastSection->EvaluatePoint(lastSection->GetNaturalInterval().GetMin(), baseEnd);
        if (status == 1000)
            status = my_base_along_u(*surface, baseEnd);
    }
    if (status != 1000) {
        delete surface;
        surface = nullptr;
        GK_DERIV_REPORT(status);
    }
    return status;
}

} // namespace

unsigned long my_deriv_clamped_count(double wanted)
{
    // Written as a negated test so that NaN is caught along with zero and negative values.
    // Converting a double outside the range of the integer type is undefined, hence the bound
    // before the cast. The fraction is dropped: 25 samples at density 0.5 give 12.
    if (!(wanted > 0.0))
        return 0;
    if (wanted > 4294967295.0)
        return 4294967295UL;
    return (unsigned long)wanted;
}

// The number of cross derivatives a section carries: 2 for continuity 1, 3 for continuity 2, and 1
// for any other value.
unsigned long my_deriv_order(int continuity)
{
    if (continuity == 1)
        return 2;
    if (continuity == 2)
        return 3;
    return 1;
}

long my_deriv_folded_angle(const GkVector3d& a, const GkVector3d& b, double& angle)
{
    long const status = a.AngleBetween(b, angle);
    if (status != 1000)
        return status;
    // Folding ignores the sense of the two vectors: 150 degrees counts as 30, so only how nearly
    // parallel they are matters.
    if (angle > 0.5 * 3.141592653589793)
        angle = 3.141592653589793 - angle;
    return 1000;
}

long my_deriv_first_solution(const GkSurface& surface, const GkExtent2d& domain, const GkVector3d& point,
                             double tolerance, const char* family, GkVector2d& uv)
{
    GkSolution records[10];
    GkSolutionArray solutions(10, records);
    // The array has room for ten solutions; the first is taken, and none at all becomes 1001. uv
    // is written only on success.
    long status = surface.GlobalPointSolve(domain, 3, point, tolerance, nullptr, 0, solutions);
    if (status == 1000 && solutions.GetSize() == 0)
        status = 1001;
    if (status != 1000) {
        gkos_ErrorMessage(status, family, __LINE__, (unsigned short const*)0);
        return status;
    }
    uv = GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
    return 1000;
}

long my_deriv_drop(const GkSurface& surface, const GkVector2d& uv, const GkVector3d& vector, const char* family,
                   GkVector2d& duv)
{
    long const status = surface.DropVectors(uv, 1, 1, 1, &vector, &duv);
    if (status != 1000)
        gkos_ErrorMessage(status, family, __LINE__, (unsigned short const*)0);
    return status;
}

long my_deriv_corner_skin(const GkContext& context, GkBSplineCurve* isoA, GkBSplineSurface* sideA,
                          GkBSplineCurve* isoB, GkBSplineSurface* sideB, double tolerance, unsigned long continuity,
                          GkBSplineSurface*& skinned)
{
    // The caller takes over whatever ends up in skinned, also when the status is an error, and has
    // to delete it then.
    skinned = nullptr;
    GkBlendSection first(isoA, sideA, (GkSurfParamType)1, 0);
    GkBlendSection second(isoB, sideB, (GkSurfParamType)1, 0);
    first.SetCrossBoundaryType(GK_CROSS_BOUNDARY_SECOND);
    second.SetCrossBoundaryType(GK_CROSS_BOUNDARY_SECOND);
    first.SetFlipSurfaceTangentDirection(1);
    second.SetFlipSurfaceTangentDirection(1);
    GkTA<GkBlendSection*> sections(0, nullptr, 0);
    sections.Add(&first);
    sections.Add(&second);
    GkBlendSurface blend(tolerance, 2.0, 0.0, 0.0);
    blend.SetNumberRailSteps(1);
    blend.SetSurfaceInterpolation((GkSurfaceInterpolationType)1);
    blend.SetBlendType(0);
    blend.SetContinuity(continuity);
    long status = blend.InterpolateCurves(context, sections, 1, 1, 1, 1.0, skinned);
    // The skin runs across the profiles in u, from the first surface's side
    // to the next one's, and out along the sections in v: like the surfaces
    // beside it, along the chain in u with the corner at the smallest v and
    // the same side up, so it is not swapped.
    if (status == 1000 && !skinned)
        status = 1001;
    return status;
}

long my_deriv_join_composite(const GkContext& context, GkBSplineCurve*& composite, const GkBSplineCurve& piece)
{
    // The type is read once at entry, and the retry below depends on this original value. Kinds
    // other than a plain B-spline or a line are first replaced by a plain B-spline copy; the old
    // composite is deleted only after its replacement exists, so the caller's pointer stays valid
    // when the copy fails.
    long const type = composite->GetType();
    if (type != GK_TYPE_BSPLINE_CURVE && type != GK_TYPE_LINE) {
        GkBSplineCurve* plain = new (context) GkBSplineCurve(*composite);
        if (!plain)
            return 1006;
        delete composite;
        composite = plain;
    }
    long status = composite->JoinWith(1, piece, 0, 1);
    if (status != 1001 || type != GK_TYPE_LINE)
        return status;
    // The line refused a piece that turns away from it (an arc after the
    // straight side of a slot): its record joins it as a plain curve. Only
    // now, so that a collinear piece still widens the line as it was.
    GkBSplineCurve* plain = new (context) GkBSplineCurve(*composite);
    if (!plain)
        return 1006;
    status = plain->JoinWith(1, piece, 0, 1);
    if (status != 1000) {
        delete plain;
        return status;
    }
    delete composite;
    composite = plain;
    return 1000;
}

// Reads vectors as groups of vectorsPerSample entries: the station parameter in x, the base point,
// then the first, second and third cross derivatives as far as the group goes. Both
// MakeDerivVectors overloads and my_recreate_surface write this layout. With 4 per sample, 26
// stations make 104 vectors and the last group begins at index 100.
long GkDerivSurfDefinition::CreateSurfaceFromDerivVectors(const GkContext& context, double tolerance,
                                                          GkBSplineCurve* baseCurve, unsigned long vectorsPerSample,
                                                          GkTA<GkVector3d>& vectors, GkBSplineSurface*& surface)
{
    surface = nullptr;
    unsigned long const size = vectors.GetSize();
    // Too little for one sample is not an error: the result is 1000 with a null surface, which
    // callers have to test for.
    if (size <= 1)
        return 1000;
    if (vectorsPerSample < 2 || vectorsPerSample > 5 || size % vectorsPerSample != 0) {
        GK_DERIV_REPORT(1001);
        return 1001;
    }
    unsigned long const k = vectorsPerSample;
    unsigned long const order = k - 2;
    my_CurveList sections;
    GkTA<double> parameters(0, nullptr, 0);
    GkVector3d const zero(0.0, 0.0, 0.0);
    for (unsigned long g = 0; g < size / k; ++g) {
        const GkVector3d* group = &vectors[g * k];
        GkVector3d const D1 = order >= 1 ? group[2] : zero;
        GkVector3d const D2 = order >= 2 ? group[3] : zero;
        GkVector3d const D3 = order >= 3 ? group[4] : zero;
        GkBSplineCurve* section = nullptr;
        long const status = my_taylor_section(context, group[1], D1, D2, D3, order, section);
        if (status != 1000)
            return status;
        sections.m_aCurves.Add(section);
        parameters.Add(group[0].x);
    }
    return my_skin(context, tolerance, baseCurve, sections, parameters, surface);
}

namespace {

// The content of surface becomes the ruled surface from curveA to curveB,
// sampled at count + 1 stations; nothing changes unless all of it succeeds.
long my_recreate_surface(const GkContext& context, GkBSplineSurface* surface, GkBSplineCurve* curveA,
                         GkBSplineCurve* curveB, double tolerance, unsigned long count)
{
    if (!surface || !curveA || !curveB) {
        GK_DERIV_REPORT(1006);
        return 1006;
    }
    // A ruled surface needs two stations at least.
    if (count < 1) {
        GK_DERIV_REPORT(1007);
        return 1007;
    }
    GkExtent1d const ia = curveA->GetNaturalInterval(), ib = curveB->GetNaturalInterval();
    double const step = 1.0 / (double)count;
    GkTA<GkVector3d> vectors(0, nullptr, 0);
    for (unsigned long i = 0; i <= count; ++i) {
        // The last station is set to 1 outright because i * step can miss it by rounding: 49 *
        // (1.0 / 49) is slightly below 1.
        double const s = i == count ? 1.0 : (double)i * step;
        // Both curves are read at the same fraction of their own intervals. With [0, 10] and [0,
        // 4], s = 0.5 takes 5 on curveA and 2 on curveB; the station parameter is the one of
        // curveA.
        double const t = ia.Evaluate(s);
        GkVector3d pA, pB;
        long status = curveA->EvaluatePoint(t, pA);
        if (status == 1000)
            status = curveB->EvaluatePoint(ib.Evaluate(s), pB);
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
        vectors.Add(GkVector3d(t, 0.0, 0.0));
        vectors.Add(pA);
        // The group has three entries, so the section is the straight line P + u D1. With D1 = pB
        // - pA it starts on curveA and ends on curveB.
        vectors.Add(pB - pA);
    }
    GkBSplineSurface* made = nullptr;
    long status = GkDerivSurfDefinition::CreateSurfaceFromDerivVectors(context, tolerance, curveA, 3, vectors, made);
    if (status == 1000 && !made)
        status = 1001;
    // The surface object stays where it is and only receives new geometry, so pointers to it in
    // the caller's array remain good.
    if (status == 1000)
        status = surface->SetFromQdNurbs(made->GetQdNurbPointer());
    delete made;
    if (status != 1000)
        GK_DERIV_REPORT(status);
    return status;
}

} // namespace

// Builds one surface per pair of surfaces[i] and curves[i]: the derivatives come from the iso line
// at isoValue, the points from the curve at the same fraction. New surfaces are appended to
// results, and those made before a failure stay there for the caller.
long GkDerivSurfDefinition::CreateSurfaceFromDerivSurf(const GkContext& context, GkTA<GkSurface*>& surfaces,
                                                       GkSurfParamType direction, double isoValue, double tolerance,
                                                       GkTA<GkCurve*>& curves, GkTA<GkSurface*>& results) const
{
    if (surfaces.GetSize() != curves.GetSize()) {
        GK_DERIV_REPORT(1001);
        return 1001;
    }
    unsigned long const order = my_deriv_order(continuity);
    unsigned long const k = order + 2;
    // Stations are taken at i / sampleCount.
    if (sampleCount < 1) {
        GK_DERIV_REPORT(1007);
        return 1007;
    }
    unsigned long const count = sampleCount;
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        GkSurface* surface = surfaces[i];
        GkCurve* curve = curves[i];
        if (!surface || !curve) {
            GK_DERIV_REPORT(1006);
            return 1006;
        }
        // The curve is the skinning's base curve: it has to be a B-spline.
        if (!curve->IsKindOf(14033)) {
            GK_DERIV_REPORT(1007);
            return 1007;
        }
        GkExtent1d const interval = curve->GetNaturalInterval();
        GkExtent2d const domain = surface->GetNaturalUVDomain();
        GkTA<GkVector3d> vectors(0, nullptr, 0);
        for (unsigned long j = 0; j <= count; ++j) {
            double const s = j == count ? 1.0 : (double)j / (double)count;
            // For direction 1 the stations run in u with v fixed, and the cross direction is v;
            // otherwise the roles are exchanged. isoValue is a fraction of the domain like s, so
            // 0.25 on a v range of 0 to 8 means v = 2. dir has to name the same direction as D1,
            // because the higher derivatives are taken along it.
            GkVector2d uv = direction == 1 ? domain.Evaluate(s, isoValue) : domain.Evaluate(isoValue, s);
            GkVector2d dir = direction == 1 ? GkVector2d(0.0, 1.0) : GkVector2d(1.0, 0.0);
            GkVector3d point, su, sv;
            long status = surface->Evaluate1stDerivatives(uv, 1, 1, point, su, sv);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            GkVector3d D1 = direction == 1 ? sv : su;
            double scale = 1.0, twist = 0.0, lean = 0.0, radius = 0.0, acceleration = 0.0;
            if (morphs.GetSize() > 0)
                EvaluateMorphs(s, scale, twist, lean, radius, acceleration);
            // Only the direction of the partial derivative is used; its length becomes scale, 1
            // without morphs. A vanishing derivative stays zero.
            if (D1.LengthSquared() > kZeroSquared)
                D1 = (scale / D1.Length()) * D1;
            if (reverse) {
                D1 = -1.0 * D1;
                dir = -dir;
            }
            GkVector3d D2(0.0, 0.0, 0.0), D3(0.0, 0.0, 0.0);
            if (order > 1) {
                status = surface->ComputeHigherOrderDerivs(uv, dir, D2, &D3, nullptr);
                if (status != 1000) {
                    GK_DERIV_REPORT(status);
                    return status;
                }
            }
            double const t = interval.Evaluate(s);
            GkVector3d P;
            status = curve->EvaluatePoint(t, P);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            vectors.Add(GkVector3d(t, 0.0, 0.0));
            vectors.Add(P);
            vectors.Add(D1);
            if (order >= 2)
                vectors.Add(D2);
            if (order >= 3)
                vectors.Add(D3);
        }
        GkBSplineSurface* made = nullptr;
        long const status =
            CreateSurfaceFromDerivVectors(context, tolerance, static_cast<GkBSplineCurve*>(curve), k, vectors, made);
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
        if (made)
            results.Add(made);
    }
    return 1000;
}

// ---- derivative vectors -----------------------------------------------------------

void GkDerivSurfDefinition::AppendSample(double t, const GkVector3d& point, GkVector3d cross, const GkVector3d& tangent,
                                         const GkVector3d& second, const GkVector3d& third, double lean, double twist,
                                         int projectTwistAxis, unsigned long order, GkTA<GkVector3d>& vectors)
{
    // Leans cross about the vector product of cross and tangent, then twists it about the tangent,
    // and appends one group in the layout CreateSurfaceFromDerivVectors reads. When cross is
    // parallel to the tangent there is no lean axis and that turn is skipped.
    GkVector3d axis = cross * tangent;
    if (axis.LengthSquared() > kZeroSquared && axis.Unitize() == 1000)
        cross = my_rotate(cross, axis, lean);
    GkVector3d unitT = tangent;
    if (unitT.LengthSquared() > kZeroSquared && unitT.Unitize() == 1000) {
        GkVector3d about = unitT;
        int usable = 1;
        // The twist then runs about the part of the tangent perpendicular to the leaned cross
        // vector. If nothing is left of it, the twist is skipped.
        if (projectTwistAxis) {
            GkVector3d unitCross = cross;
            if (unitCross.LengthSquared() > kZeroSquared && unitCross.Unitize() == 1000)
                about = unitT - unitT.Dot(unitCross) * unitCross;
            usable = about.LengthSquared() > kZeroSquared && about.Unitize() == 1000;
        }
        if (usable)
            cross = my_rotate(cross, about, twist);
    }
    vectors.Add(GkVector3d(t, 0.0, 0.0));
    vectors.Add(point);
    if (order >= 1)
        vectors.Add(cross);
    if (order >= 2)
        vectors.Add(second);
    if (order >= 3)
        vectors.Add(third);
}

// Samples the curve on the surface and appends one group per station. The cross direction comes
// from one of three sources: the guide curve in mode 3, a blend from startDirection to
// endDirection in other nonzero modes unless usePerpendicular is set, and otherwise the in-surface
// perpendicular to the curve, which mode 0 snaps to the nearer parameter direction. If vectors
// already holds samples, the new ones continue them. On failure, samples already appended stay in
// vectors.
long GkDerivSurfDefinition::MakeDerivVectors(GkSurface* surface, double tolerance, double density, GkCurve* curve,
                                             GkCurve* uvCurve, int usePerpendicular, GkOrTy orientation,
                                             GkVector3d& startDirection, GkVector3d& endDirection, int,
                                             unsigned long vectorsPerSample, GkTA<GkVector3d>& vectors) const
{
    if (!curve || !surface) {
        GK_DERIV_REPORT(1006);
        return 1006;
    }
    if (vectorsPerSample < 2 || vectorsPerSample > 5) {
        GK_DERIV_REPORT(1007);
        return 1007;
    }
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    GkExtent1d const interval = curve->GetNaturalInterval();
    double const b = interval.GetMax();
    long status = 1000;
    int const interpolated = !usePerpendicular && surfaceMode != 0;
    GkVector2d endUVDirection(0.0, 0.0), startUVDirection(0.0, 0.0);
    if (interpolated) {
        GkVector2d uvEnd;
        // The end direction has to be known before the loop, since the stations blend towards it;
        // the start direction is dropped at the first station. uvCurve, when given, replaces the
        // point search and must share the curve's parameter.
        if (uvCurve) {
            GkVector3d q;
            status = uvCurve->EvaluatePoint(b, q);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            uvEnd = GkVector2d(q.x, q.y);
        } else {
            GkVector3d end;
            status = curve->EvaluatePoint(b, end);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            status = my_first_solution(*surface, domain, end, tolerance, uvEnd);
            if (status != 1000)
                return status;
        }
        status = my_drop(*surface, uvEnd, endDirection, endUVDirection);
        if (status != 1000)
            return status;
    }
    // The earlier samples are taken to end at this curve's first station, so that station is left
    // out below and does not appear twice.
    int const appending = vectors.GetSize() > 0;
    unsigned long n = my_deriv_clamped_count((double)sampleCount * density);
    if (n < 2)
        n = 2;
    unsigned long const order = vectorsPerSample - 2;
    int const periodic = curve->IsPeriodic(interval, 0.0);

    // The patch tree of the surface's cache serves every point solve of the
    // call; its stale mark is put back on every path.
    GkCacheObj* cache = GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, surface);
    int unusedMark = 0;
    // The reference goes to a local int when there is no surface cache, so the guard below works
    // in both cases. unusedMark has to be declared before keepTree, which writes to it again when
    // it is destroyed.
    int& staleMark = cache && cache->IsKindOf(15100) ? static_cast<GkSurfaceCache*>(cache)->m_bStale : unusedMark;
    GkTemporaryChangeValue<int> keepTree(staleMark, 0);

    double buffer[200];
    GkTA<double> parameters(200, buffer, 0);
    status = curve->Tessellate(interval, 100.0 * tolerance, 20.0, n, &parameters, nullptr);
    if (status != 1000) {
        GK_DERIV_REPORT(status);
        return status;
    }
    unsigned long const count = parameters.GetSize();
    if (count == 0) {
        GK_DERIV_REPORT(1001);
        return 1001;
    }
    // Run backwards, the stations are visited from the last parameter to the first, which also
    // makes t0 the curve's end.
    if (orientation == 2)
        for (unsigned long i = 0; i < count / 2; ++i) {
            double const swap = parameters[i];
            parameters[i] = parameters[count - 1 - i];
            parameters[count - 1 - i] = swap;
        }

    double const t0 = parameters[0];
    int haveSeed = 0, flipB = 0, firstProcessed = 1, steep = 0, alongU = 0;
    GkVector2d seed(0.0, 0.0);
    for (unsigned long i = appending ? 1 : 0; i < count; ++i) {
        double const t = parameters[i];
        // On a periodic curve the last station reads its geometry at the first one, so the seam
        // closes without a rounding gap. t itself is still stored, because the sections need
        // distinct parameters.
        double const tGeometry = periodic && i == count - 1 ? t0 : t;
        double s = 0.0;
        status = interval.Inversion(t, s);
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
        double scale = 1.0, twist = 0.0, lean = 0.0, radius = 0.0, acceleration = 0.0;
        if (morphs.GetSize() > 0)
            EvaluateMorphs(s, scale, twist, lean, radius, acceleration);
        GkVector3d c[2];
        status = curve->Evaluate(tGeometry, 1, 0, c);
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
        GkVector3d const P = c[0];
        GkVector3d T = c[1];
        GkVector2d uv;
        if (uvCurve) {
            GkVector3d q(0.0, 0.0, 0.0);
            uvCurve->EvaluatePoint(tGeometry, q);
            uv = GkVector2d(q.x, q.y);
        } else {
            int found = 0;
            GkSolution local;
            // The previous station's parameters start a local search, which keeps neighbouring
            // stations on the same part of the surface. Its answer counts only within tolerance;
            // otherwise, and at the first station, the whole domain is searched.
            if (haveSeed)
                status = surface->LocalPointSolve(domain, 3, P, seed, found, local);
            if (haveSeed && status == 1000 && found && local.m_sStart.m_dValue <= tolerance) {
                uv = GkVector2d(local.m_sStart.m_dParameters[0], local.m_sStart.m_dParameters[1]);
            } else {
                status = my_first_solution(*surface, domain, P, tolerance, uv);
                if (status != 1000)
                    return status;
            }
            seed = uv;
            haveSeed = 1;
        }
        GkVector3d N;
        status = surface->EvaluateNormal(uv, 1, 1, N);
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
        GkVector3d B = N * T;
        if (B.LengthSquared() < kZeroSquared) {
            status = curve->Evaluate(tGeometry, 1, 1, c);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            T = c[1];
            B = N * T;
        }
        // The side is chosen once, at the first station, from startDirection. Testing each station
        // separately could make the strip jump across the curve.
        if (i == 0 && startDirection.Dot(B) < 0.0)
            flipB = 1;
        if (flipB)
            B = -1.0 * B;

        GkVector3d w(0.0, 0.0, 0.0);
        GkVector2d wuv(0.0, 0.0);
        double cosineFactor = 1.0;
        if (surfaceMode == 3) {
            if (!guideCurve) {
                GK_DERIV_REPORT(1006);
                return 1006;
            }
            GkVector3d g(0.0, 0.0, 0.0);
            guideCurve->EvaluatePoint(tGeometry, g);
            GkVector3d const v = g - P;
            // w is the part of the line to the guide curve that lies in the tangent plane. lw and
            // lv keep the lengths measured here, so the tests below are not affected by the
            // stretching in between.
            w = v - v.Dot(N) * N;
            double const lw = w.Length(), lv = v.Length();
            if (lv / 10.0 > lw && w.LengthSquared() > kZeroSquared)
                w = (lv / lw) * w;
            if (twist > 60.0 && twist < 300.0) {
                double const along = std::fabs(v.Dot(N));
                // Decided once so that all stations of a call use the same rule. A steep guide
                // makes w twice as long as its height over the tangent plane.
                if (firstProcessed)
                    steep = along > w.Length() / 10.0;
                if (steep && w.LengthSquared() > kZeroSquared)
                    w = (2.0 * along / w.Length()) * w;
            }
            // Below a thirtieth of the distance the projection is too short to give a usable
            // direction, so B supplies it: with lv = 10 this happens for lw under 0.33.
            if (lv / 30.0 > lw) {
                GkVector3d unitB = B;
                if (unitB.LengthSquared() > kZeroSquared)
                    unitB.Unitize();
                w = lv * unitB;
            } else if (w.Dot(B) < 0.0) {
                w = -1.0 * w;
            }
            status = my_drop(*surface, uv, w, wuv);
            if (status != 1000)
                return status;
            w = 2.0 * w;
            wuv = 2.0 * wuv;
        } else if (interpolated) {
            if (i == 0) {
                w = startDirection;
                status = my_drop(*surface, uv, w, wuv);
                if (status != 1000)
                    return status;
                startUVDirection = wuv;
            } else {
                // The blend is made in the parameter plane and then mapped through su and sv, so
                // that the direction stays in the tangent plane at every station. Halfway between
                // (1, 0) and (0, 1) it is (0.5, 0.5), then brought to unit length.
                wuv = startUVDirection + s * (endUVDirection - startUVDirection);
                if (wuv.LengthSquared() > kZeroSquared)
                    wuv.Unitize();
                GkVector3d point, su, sv;
                status = surface->Evaluate1stDerivatives(uv, 1, 1, point, su, sv);
                if (status != 1000) {
                    GK_DERIV_REPORT(status);
                    return status;
                }
                w = wuv.x * su + wuv.y * sv;
            }
            double const lengths = B.Length() * w.Length();
            double const cosine = lengths > 0.0 ? B.Dot(w) / lengths : 0.0;
            // A direction along the curve has no cross component to scale.
            if (std::fabs(cosine) < 1e-6) {
                GK_DERIV_REPORT(1001);
                return 1001;
            }
            // Lengthens a slanted direction so that its reach across the curve stays at scale: at
            // 60 degrees to B the cosine is 0.5 and the factor 2. A negative cosine gives a
            // negative factor, which turns w to B's side.
            cosineFactor = 1.0 / cosine;
        } else {
            w = B;
            status = my_drop(*surface, uv, w, wuv);
            if (status != 1000)
                return status;
            if (surfaceMode == 0) {
                GkVector3d point, su, sv;
                status = surface->Evaluate1stDerivatives(uv, 1, 1, point, su, sv);
                if (status != 1000) {
                    GK_DERIV_REPORT(status);
                    return status;
                }
                // The parameter direction closer to B is chosen at the first station handled and
                // kept, so the strip does not switch between u and v along the way. Angles of 20
                // degrees to su and 70 to sv choose u.
                if (firstProcessed) {
                    double au = 0.0, av = 0.0;
                    status = my_deriv_folded_angle(B, su, au);
                    if (status == 1000)
                        status = my_deriv_folded_angle(B, sv, av);
                    if (status != 1000) {
                        GK_DERIV_REPORT(status);
                        return status;
                    }
                    alongU = av > au;
                }
                if (alongU) {
                    double const sign = su.Dot(B) < 0.0 ? -1.0 : 1.0;
                    w = sign * su;
                    wuv = GkVector2d(sign, 0.0);
                } else {
                    double const sign = sv.Dot(B) < 0.0 ? -1.0 : 1.0;
                    w = sign * sv;
                    wuv = GkVector2d(0.0, sign);
                }
            }
        }
        if (guideCurve) {
            GkVector3d g;
            status = guideCurve->EvaluatePoint(tGeometry, g);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            // The distance to the guide replaces the scale from the morphs. In mode 3 it has no
            // effect, because that branch has set the length already.
            scale = (g - P).Length();
        }
        double f = 1.0;
        if (surfaceMode != 3) {
            if (w.LengthSquared() < kZeroSquared) {
                GK_DERIV_REPORT(1001);
                return 1001;
            }
            f = scale / w.Length();
        }
        w = (f * cosineFactor) * w;
        // The higher derivatives below are taken along wuv and depend on its length, so it has to
        // change by the same factor as w.
        wuv = (f * cosineFactor) * wuv;
        // Turning w round reverses the lean axis in AppendSample as well; with the sign of lean
        // changed too, the rotation in space stays the same.
        if (reverse) {
            w = -1.0 * w;
            wuv = -wuv;
            lean = -lean;
        }
        GkVector3d D2(0.0, 0.0, 0.0), D3(0.0, 0.0, 0.0);
        if (order > 1) {
            status = my_higher_derivs(*surface, uv, wuv, order, D2, D3);
            if (status != 1000)
                return status;
        }
        // T keeps the curve's own direction when the stations run backwards, and the twist takes
        // the opposite sign instead.
        AppendSample(t, P, w, T, D2, D3, lean, orientation == 2 ? -twist : twist, surfaceMode == 3, order, vectors);
        firstProcessed = 0;
    }
    return 1000;
}

// The same sample layout for a curve without a surface: the direction comes from the curve's own
// frame, fixedDirection or the guide curve, as directionType says. Groups hold at most four
// entries, since no third derivative is formed here.
long GkDerivSurfDefinition::MakeDerivVectors(const GkContext&, GkCurve* curve, double density, int openEnd,
                                             unsigned long vectorsPerSample, GkTA<GkVector3d>& vectors) const
{
    if (!curve) {
        GK_DERIV_REPORT(1006);
        return 1006;
    }
    if (vectorsPerSample < 2 || vectorsPerSample > 4) {
        GK_DERIV_REPORT(1007);
        return 1007;
    }
    GkExtent1d const interval = curve->GetNaturalInterval();
    double const a = interval.GetMin(), b = interval.GetMax();
    unsigned long n = my_deriv_clamped_count((double)sampleCount * density);
    double scale = 1.0, twist = 0.0, lean = 0.0, radius = 0.0, acceleration = 0.0;
    if (directionType == 4 && continuity == 0 && morphs.GetSize() == 1) {
        EvaluateMorphs(0.0, scale, twist, lean, radius, acceleration);
        // Every section is alike: two intervals carry them.
        if (twist == 0.0 && lean == 0.0)
            n = 2;
    }
    if (n < 2)
        n = 2;
    unsigned long const order = vectorsPerSample - 2;
    int const periodic = curve->IsPeriodic(interval, 0.0);
    // With openEnd the last station is left out because the next curve's first one takes its
    // place: n = 25 stops at 24/25.
    unsigned long const samples = openEnd ? n : n + 1;
    GkVector3d previousNormal(0.0, 0.0, 0.0);
    for (unsigned long i = 0; i < samples; ++i) {
        double const s = (double)i / (double)n;
        double const t = a + s * (b - a);
        double const tGeometry = periodic && i == n ? a : t;
        GkVector3d G[4];
        long status = curve->EvaluateGeometric(tGeometry, 3, 0, G);
        if (status != 1000) {
            // When the curve gives no frame, the guide curve's frame at the same fraction stands
            // in; without a guide the tangent comes from the plain derivative and the z axis
            // serves as normal. P is evaluated from the curve itself further down, as G[0] may
            // then lie on the guide.
            if (guideCurve) {
                GkExtent1d const gi = guideCurve->GetNaturalInterval();
                status = guideCurve->EvaluateGeometric(gi.Evaluate(s), 3, 0, G);
                if (status != 1000) {
                    GK_DERIV_REPORT(status);
                    return status;
                }
            } else {
                GkVector3d c[2];
                status = curve->Evaluate(tGeometry, 1, 0, c);
                G[0] = c[0];
                G[1] = c[1];
                if (G[1].LengthSquared() > kZeroSquared)
                    G[1].Unitize();
                G[2] = GkVector3d(0.0, 0.0, 1.0);
            }
        }
        GkVector3d normal = -1.0 * G[2];
        // Keeps the normal from jumping to the other side between neighbouring stations, as
        // happens past an inflection. previousNormal starts at zero, so the first normal is taken
        // as it comes.
        if (normal.Dot(previousNormal) < 0.0)
            normal = -1.0 * normal;
        previousNormal = normal;
        GkVector3d P;
        status = curve->EvaluatePoint(tGeometry, P);
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
        GkVector3d d(0.0, 0.0, 0.0);
        GkVector3d const sideways = G[1] * fixedDirection;
        GkVector3d const n6 = normal.LengthSquared() < kZeroSquared ? sideways : normal;
        switch (directionType) {
        case 3: {
            if (!guideCurve) {
                GK_DERIV_REPORT(1006);
                return 1006;
            }
            GkVector3d g;
            status = guideCurve->EvaluatePoint(guideCurve->GetNaturalInterval().Evaluate(s), g);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            d = g - P;
            break;
        }
        case 4:
            d = fixedDirection;
            break;
        case 5:
            d = sideways;
            break;
        case 6:
            d = n6;
            break;
        case 7:
            d = n6 * G[1];
            break;
        default:
            // Without a surface only the frame, fixed and guide directions exist.
            GK_DERIV_REPORT(1007);
            return 1007;
        }
        if (morphs.GetSize() > 0)
            EvaluateMorphs(s, scale, twist, lean, radius, acceleration);
        if (d.LengthSquared() > kZeroSquared)
            d = (scale / d.Length()) * d;
        if (reverse) {
            d = -1.0 * d;
            lean = -lean;
        }
        // S is the direction the section bends towards, square to both d and the tangent. Type 7
        // has built d from the normal, so the normal itself is S.
        GkVector3d S = directionType == 7 ? n6 : d * G[1];
        if (continuity == 3 && bendCurve) {
            GkVector3d q;
            status = bendCurve->EvaluatePoint(tGeometry, q);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            // The bend curve gives both values: its distance is the radius, overriding the morphs,
            // and its side of the curve settles the sign of S.
            radius = (q - G[0]).Length();
            if ((q - G[0]).Dot(S) < 0.0)
                S = -1.0 * S;
        }
        if (flipBend)
            S = -1.0 * S;
        if (S.LengthSquared() > kZeroSquared)
            S.Unitize();
        // S becomes a curvature vector: radius 4 gives length 0.25. With a radius of zero, as
        // without morphs or a bend curve, it keeps unit length.
        if (radius > 1e-12)
            S = (1.0 / radius) * S;
        if (std::fabs(lean) > 1e-12 && S.LengthSquared() > kZeroSquared) {
            GkVector3d axis = S;
            axis.Unitize();
            d = my_rotate(d, axis, lean);
        }
        GkVector3d unitT = G[1];
        if (std::fabs(twist) > 1e-12 && unitT.LengthSquared() > kZeroSquared && unitT.Unitize() == 1000)
            d = my_rotate(d, unitT, twist);
        vectors.Add(GkVector3d(t, 0.0, 0.0));
        vectors.Add(P);
        if (order >= 1)
            vectors.Add(d);
        // A curve leaving with derivative d and curvature vector S has the second derivative |d|^2
        // S across it: length 2 and radius 4 give 1. The acceleration adds a share along d, which
        // changes the speed and not the bend.
        if (order > 1)
            vectors.Add(d.LengthSquared() * S + (acceleration / 10.0) * d);
    }
    return 1000;
}

// ---- iso-derivative surface -----------------------------------------------------------

long GkDerivSurfDefinition::CreateIsoDerivativeSurface(const GkContext& context, GkCurve* curve,
                                                       GkBSplineCurve* uvCurve, GkSurface* surface,
                                                       GkVector2d* sideDirection, double tolerance,
                                                       GkBSplineSurface*& result)
{
    // Skins sections that leave the curve along the surface, square to the curve's image in the
    // parameter plane. That image is uvCurve, or is found by projection when uvCurve is null. On
    // failure result stays null.
    result = nullptr;
    if (!curve || !surface) {
        GK_DERIV_REPORT(1006);
        return 1006;
    }
    // The curve is projected and becomes the skinning's base: a B-spline.
    if (!curve->IsKindOf(14033)) {
        GK_DERIV_REPORT(1007);
        return 1007;
    }
    if (sampleCount < 1) {
        GK_DERIV_REPORT(1007);
        return 1007;
    }
    GkBSplineCurve* base = static_cast<GkBSplineCurve*>(curve);
    GkExtent1d const interval = curve->GetNaturalInterval();
    double const a = interval.GetMin(), b = interval.GetMax();
    long status = 1000;
    GkBSplineCurve* found = nullptr;
    // The guard is set up while found is still null and follows the variable, so it deletes
    // whatever projection ends up in it. A curve passed in by the caller is never put there.
    my_DeleteOnExit<GkBSplineCurve> foundGuard(found);
    if (!uvCurve) {
        GkExtent2d const domain = surface->GetNaturalUVDomain();
        GkVector3d P0;
        status = curve->EvaluatePoint(a, P0);
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
        GkSolution records[10];
        GkSolutionArray solutions(10, records);
        status = surface->GlobalPointSolve(domain, 3, P0, tolerance, nullptr, 0, solutions);
        if (status == 1000 && solutions.GetSize() == 0)
            status = surface->GlobalPointSolve(domain, 0, P0, tolerance, nullptr, 0, solutions);
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
        if (solutions.GetSize() == 0) {
            GK_DERIV_REPORT(1001);
            return 1001;
        }
        GkVector2d seed(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
        GkSurfParamType singular = 0;
        // At a singular point many parameters give the same point, so the seed says nothing about
        // where the curve leaves it. A point 9.5 percent along the curve is solved instead.
        if (surface->IsSingularity(seed, singular)) {
            GkVector3d shifted;
            status = curve->EvaluatePoint(a + 0.095 * (b - a), shifted);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            GkVector2d uv;
            GkSolution more[10];
            GkSolutionArray again(10, more);
            status = surface->GlobalPointSolve(domain, 3, shifted, tolerance / 10.0, nullptr, 0, again);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            if (again.GetSize() == 0) {
                GK_DERIV_REPORT(1001);
                return 1001;
            }
            uv = GkVector2d(again[0].m_sStart.m_dParameters[0], again[0].m_sStart.m_dParameters[1]);
            GkVector2d normalised;
            // The shifted point's parameters are pulled to the border when within 2 percent of it:
            // on a u range of 0 to 10, 0.1 becomes 0 and 9.9 becomes 10. If the inversion fails,
            // they are used as they are.
            if (domain.Inversion(uv, normalised) == 1000) {
                if (normalised.x < 0.02)
                    uv.x = domain.GetMin().x;
                else if (normalised.x > 0.98)
                    uv.x = domain.GetMax().x;
                if (normalised.y < 0.02)
                    uv.y = domain.GetMin().y;
                else if (normalised.y > 0.98)
                    uv.y = domain.GetMax().y;
            }
            seed = uv;
        }
        int isIso = 0;
        double deviation = 0.0;
        status = surface->DropIsoCurve(context, domain, *base, interval, seed, tolerance, isIso, deviation, found);
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
        if (!isIso || !found) {
            // found may be set even when the curve is no iso line. It is cleared as well as
            // deleted, because the loop below may leave it unassigned and the guard would then
            // delete it twice.
            delete found;
            found = nullptr;
            GkTA<GkBSplineCurve*> dropped(0, nullptr, 0);
            double m1 = 0.0, m2 = 0.0;
            status = surface->DropCurve(context, domain, *base, interval, tolerance, m1, m2, dropped);
            for (unsigned long i = 0; i < dropped.GetSize(); ++i) {
                if (i == 0 && status == 1000)
                    found = dropped[i];
                else
                    delete dropped[i];
            }
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
        }
        uvCurve = found;
    }
    if (!uvCurve) {
        GK_DERIV_REPORT(1001);
        return 1001;
    }
    GkVector3d ends[2][2];
    // uvCurve is read with the curve's own parameters a and b, so the two must share one
    // parameterisation.
    status = uvCurve->Evaluate(a, 1, 0, ends[0]);
    if (status == 1000)
        status = uvCurve->Evaluate(b, 1, 1, ends[1]);
    if (status != 1000) {
        GK_DERIV_REPORT(status);
        return status;
    }
    // The tangents of the image at both ends, turned left by 90 degrees: (1, 0) becomes (0, 1).
    // The stations blend between them.
    GkVector2d Ns(-ends[0][1].y, ends[0][1].x), Ne(-ends[1][1].y, ends[1][1].x);
    // The side changes only if both ends point away from sideDirection or square to it; if one end
    // agrees, the side is kept.
    if (sideDirection && sideDirection->Dot(Ns) < 1e-12 && sideDirection->Dot(Ne) < 1e-12) {
        Ns = -Ns;
        Ne = -Ne;
    }
    unsigned long const order = my_deriv_order(continuity);
    int const periodic = curve->IsPeriodic(interval, 0.0);
    my_CurveList sections;
    GkTA<double> parameters(0, nullptr, 0);
    for (unsigned long i = 0; i <= sampleCount; ++i) {
        double const s = (double)i / (double)sampleCount;
        double const t = a + s * (b - a);
        parameters.Add(t);
        double const tGeometry = periodic && i == sampleCount ? a : t;
        GkVector3d q;
        status = uvCurve->EvaluatePoint(tGeometry, q);
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
        GkVector2d const uv(q.x, q.y);
        // If the two end normals are opposite, the blend can pass through zero; a zero is not
        // unitised, and D1 then comes out as zero.
        GkVector2d l = Ns + s * (Ne - Ns);
        if (l.LengthSquared() > kZeroSquared) {
            status = l.Unitize();
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
        }
        GkVector3d point, su, sv;
        status = surface->Evaluate1stDerivatives(uv, 1, 1, point, su, sv);
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
        GkVector3d D1 = l.x * su + l.y * sv;
        GkVector3d c[2];
        status = curve->Evaluate(tGeometry, 1, 0, c);
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
        GkVector3d const P = c[0];
        GkVector3d T = c[1];
        double m = 1.0;
        if (guideCurve) {
            GkVector3d g;
            status = guideCurve->EvaluatePoint(tGeometry, g);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            // The factor 3 is taken out again where D1 is scaled, so the section leaves with the
            // distance to the guide as its length. Without guide or morphs the length is 1/3; with
            // morphs it is scale / 3, whatever the guide says.
            m = 3.0 * (P - g).Length();
        }
        double scale = 1.0, twist = 0.0, lean = 0.0, radius = 0.0, acceleration = 0.0;
        if (morphs.GetSize() > 0) {
            EvaluateMorphs(s, scale, twist, lean, radius, acceleration);
            m = scale;
        }
        if (D1.LengthSquared() > kZeroSquared)
            D1 = (m / 3.0 / D1.Length()) * D1;
        if (reverse) {
            lean = -lean;
            D1 = -1.0 * D1;
        }
        GkVector3d D2(0.0, 0.0, 0.0), D3(0.0, 0.0, 0.0);
        if (order > 1) {
            // Taken after scaling and reversal but before lean and twist, while D1 still lies in
            // the tangent plane and can be dropped onto the surface.
            status = my_dropped_higher_derivs(*surface, uv, D1, order, D2, D3);
            if (status != 1000)
                return status;
        }
        GkVector3d axis = D1 * T;
        if (axis.LengthSquared() > kZeroSquared && axis.Unitize() == 1000)
            D1 = my_rotate(D1, axis, lean);
        if (T.LengthSquared() > kZeroSquared && T.Unitize() == 1000)
            D1 = my_rotate(D1, T, twist);
        GkBSplineCurve* section = nullptr;
        status = my_taylor_section(context, P, D1, D2, D3, order, section);
        if (status != 1000)
            return status;
        sections.m_aCurves.Add(section);
    }
    return my_skin(context, tolerance, base, sections, parameters, result);
}

// ---- derivative surface along a curve --------------------------------------------------

long GkDerivSurfDefinition::CreateDerivativeSurface(const GkContext& context, const GkCurve& curve,
                                                    const GkSurface* surface, GkOrTy orientation, double tolerance,
                                                    GkBSplineSurface*& result)
{
    // Builds the sections directly, station by station, with or without a surface. Without one,
    // the direction comes from the curve's frame, fixedDirection or the guide curve; with one,
    // from a direction in its parameter plane. Length, twist and higher derivatives are then
    // worked in, and each station becomes one Taylor section.
    result = nullptr;
    if (sampleCount < 1) {
        GK_DERIV_REPORT(1007);
        return 1007;
    }
    GkExtent1d const interval = curve.GetNaturalInterval();
    double const a = interval.GetMin(), b = interval.GetMax();
    // Continuity 3 and 4 also ask for second derivatives here, which my_deriv_order does not do.
    unsigned long const order = continuity == 2 ? 3 : (continuity == 1 || continuity == 3 || continuity == 4) ? 2 : 1;
    int const required = directionType == 1 || directionType == 2 || surfaceMode == 0 || continuity == 1 ||
                         continuity == 2;
    if (required && !surface) {
        GK_DERIV_REPORT(1001);
        return 1001;
    }
    if (!surface && (directionType < 3 || directionType > 7 || (directionType == 3 && !guideCurve))) {
        // Without a surface only the frame, fixed and guide directions exist.
        GK_DERIV_REPORT(1007);
        return 1007;
    }
    GkExtent2d domain;
    int interpolate = 0;
    if (surface) {
        domain = surface->GetNaturalUVDomain();
        // Closed curves are kept from blending uvDirStart into uvDirEnd: with different directions
        // the two ends of the skin would not meet.
        interpolate = required && !curve.IsClosed(interval, 0.0) && !surface->IsKindOf(15011);
    }
    long status = 1000;
    GkVector3d p0(0.0, 0.0, 0.0);
    GkBSplineCurve* circle = nullptr;
    my_DeleteOnExit<GkBSplineCurve> circleGuard(circle);
    // A curve shrunk to a point has no tangent. A small circle about the point, of radius 10 times
    // the tolerance in the xy plane, lends its tangents, while every section still starts at p0.
    if (curve.IsDegenerate(1e-12)) {
        status = curve.EvaluatePoint(a, p0);
        if (status != 1000)
            GK_DERIV_REPORT(status);
        GkAxis2Placement placement;
        placement.SetCanonical(p0, GkVector3d(1.0, 0.0, 0.0), GkVector3d(0.0, 1.0, 0.0));
        status = GkBSplineCurve::CreateCircleSegment(context, 3, placement, 10.0 * tolerance, 0.0, 360.0,
                                                     GK_NURB_CIRCLE_QUADRATIC, circle);
        if (status != 1000)
            GK_DERIV_REPORT(status);
        if (!circle) {
            GK_DERIV_REPORT(1006);
            return 1006;
        }
    }
    my_CurveList sections;
    GkTA<double> parameters(0, nullptr, 0);
    GkVector3d previousNormal(0.0, 0.0, 0.0);
    GkVector2d fixedUV(0.0, 0.0);
    double sign = 1.0;
    for (unsigned long i = 0; i <= sampleCount; ++i) {
        double s = (double)i / (double)sampleCount;
        if (orientation == 2)
            s = 1.0 - s;
        double t = a + s * (b - a);
        GkVector3d G[4];
        if (circle) {
            t = circle->GetNaturalInterval().Evaluate(s);
            status = circle->EvaluateGeometric(t, 3, 0, G);
            G[0] = p0;
        } else {
            status = curve.EvaluateGeometric(t, 3, 0, G);
            if (status != 1000) {
                status = curve.EvaluateGeometric(t, 2, 0, G);
                G[2] = GkVector3d(0.0, 0.0, 1.0);
            }
        }
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
        GkVector3d const P = G[0];
        GkVector3d g(0.0, 0.0, 0.0);
        if (guideCurve) {
            status = guideCurve->EvaluatePoint(t, g);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
        }
        GkVector3d d(0.0, 0.0, 0.0), S(0.0, 0.0, 0.0);
        GkVector2d uv(0.0, 0.0);
        double scale = 1.0, twist = 0.0, lean = 0.0, radius = 0.0, acceleration = 0.0;
        if (!surface) {
            GkVector3d normal = -1.0 * G[2];
            if (normal.Dot(previousNormal) < 0.0)
                normal = -1.0 * normal;
            previousNormal = normal;
            GkVector3d const sideways = G[1] * fixedDirection;
            GkVector3d const n = normal.LengthSquared() < kZeroSquared ? sideways : normal;
            if (directionType == 7) {
                d = n * G[1];
                if (reverse)
                    d = -1.0 * d;
                S = n;
            } else {
                d = directionType == 3   ? g - P
                    : directionType == 4 ? fixedDirection
                    : directionType == 5 ? sideways
                                         : n;
                if (reverse)
                    d = -1.0 * d;
                S = d * G[1];
            }
            if (S.LengthSquared() > kZeroSquared) {
                status = S.Unitize();
                if (status != 1000) {
                    GK_DERIV_REPORT(status);
                    return status;
                }
            }
        } else {
            GkSolution records[8];
            GkSolutionArray solutions(8, records);
            status = surface->GlobalPointSolve(domain, 3, P, tolerance, nullptr, 1, solutions);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            if (solutions.GetSize() != 1) {
                GK_DERIV_REPORT(1001);
                return 1001;
            }
            uv = GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
            GkVector2d dir;
            if (interpolate) {
                dir = uvDirStart + s * (uvDirEnd - uvDirStart);
            } else if (surfaceMode == 0) {
                // The fixed direction is dropped at the first station and reduced to one parameter
                // direction, which all later stations reuse: (0.3, 0.8) becomes (0, 0.8).
                if (i == 0) {
                    status = my_drop(*surface, uv, fixedDirection, fixedUV);
                    if (status != 1000)
                        return status;
                    if (fixedUV.y > fixedUV.x)
                        fixedUV.x = 0.0;
                    else
                        fixedUV.y = 0.0;
                }
                dir = fixedUV;
            } else {
                // Any other mode takes the in-surface perpendicular.
                GkVector3d N;
                status = surface->EvaluateNormal(uv, 1, 1, N);
                if (status != 1000) {
                    GK_DERIV_REPORT(status);
                    return status;
                }
                d = N * G[1];
                // The perpendicular's side depends on the senses of normal and tangent, so it is
                // settled once against fixedDirection and then kept.
                if (i == 0 && d.Dot(fixedDirection) < 0.0)
                    sign = -1.0;
                d = sign * d;
                status = my_drop(*surface, uv, d, dir);
                if (status != 1000)
                    return status;
            }
            // Only the direction counts, since d is scaled to its length later. A direction that
            // cannot be unitised ends the call with its status.
            status = dir.Unitize();
            GkVector3d point, su, sv;
            if (status == 1000)
                status = surface->Evaluate1stDerivatives(uv, 1, 1, point, su, sv);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            d = dir.x * su + dir.y * sv;
        }
        EvaluateMorphs(s, scale, twist, lean, radius, acceleration);
        if (reverse)
            lean = -lean;
        // With a guide the length is three times the distance to it, and the morph scale is
        // ignored. For a distance of 2 the section leaves with length 6.
        double const length = guideCurve ? 3.0 * (P - g).Length() : scale;
        if (d.LengthSquared() < kZeroSquared) {
            GK_DERIV_REPORT(1001);
            return 1001;
        }
        d = (length / d.Length()) * d;
        // Surface mode forms no bend direction: the lean has no axis there.
        if (!surface && S.LengthSquared() > kZeroSquared && std::fabs(lean) > 1e-12) {
            GkVector3d axis = S;
            axis.Unitize();
            d = my_rotate(d, axis, lean);
        }
        GkVector3d unitT = G[1];
        // S is turned along with d, so the bend keeps its direction relative to the section.
        if (unitT.LengthSquared() > kZeroSquared && unitT.Unitize() == 1000) {
            d = my_rotate(d, unitT, twist);
            S = my_rotate(S, unitT, twist);
        }
        GkVector3d D2(0.0, 0.0, 0.0), D3(0.0, 0.0, 0.0);
        if (order > 1) {
            if (!surface) {
                if (bendCurve) {
                    GkVector3d q;
                    status = bendCurve->EvaluatePoint(t, q);
                    if (status != 1000) {
                        GK_DERIV_REPORT(status);
                        return status;
                    }
                    radius = (q - G[0]).Length();
                    if ((q - G[0]).Dot(S) < 0.0)
                        S = -1.0 * S;
                }
                if (flipBend)
                    S = -1.0 * S;
                // The bend is added only for a radius above a twentieth of the length of d, which
                // also keeps a zero radius out of the division. With d of length 2 the limit is
                // 0.1, and a radius of 4 without acceleration gives a second derivative of length
                // 1.
                if (std::fabs(radius) > d.Length() / 20.0)
                    D2 = (d.LengthSquared() / radius) * S + (acceleration / 10.0) * d;
            } else {
                status = my_dropped_higher_derivs(*surface, uv, d, order, D2, D3);
                if (status != 1000)
                    return status;
            }
        }
        GkBSplineCurve* section = nullptr;
        status = my_taylor_section(context, P, d, D2, D3, order, section);
        if (status != 1000)
            return status;
        sections.m_aCurves.Add(section);
        parameters.Add(t);
    }
    // Stations taken from the curve's end back are skinned in increasing
    // parameter order.
    if (orientation == 2) {
        unsigned long const m = parameters.GetSize();
        for (unsigned long i = 0; i < m / 2; ++i) {
            double const t = parameters[i];
            parameters[i] = parameters[m - 1 - i];
            parameters[m - 1 - i] = t;
            GkBSplineCurve* const c = sections.m_aCurves[i];
            sections.m_aCurves[i] = sections.m_aCurves[m - 1 - i];
            sections.m_aCurves[m - 1 - i] = c;
        }
    }
    // The cast only serves the parameter list of my_skin, which does not use this argument.
    GkBSplineCurve* base =
        curve.IsKindOf(14033) ? const_cast<GkBSplineCurve*>(static_cast<const GkBSplineCurve*>(&curve)) : nullptr;
    return my_skin(context, tolerance, base, sections, parameters, result);
}

// ---- composite curves with derivative surfaces -------------------------------------------

namespace {

// Frees the chain's nodes, and the surface nodes with their boundary curves,
// on every path; the composites and surfaces belong to the caller by then.
class my_ChainLists {
public:
    my_ChainLists() {}
    ~my_ChainLists()
    {
        // The curves of the chain nodes are the caller's input, so only the nodes go. A surface
        // node refers to a composite and a surface that the caller's arrays hold, and only its
        // boundary curve is its own.
        while (GkCurveNode* node = m_sChain.GetFirstNode()) {
            m_sChain.Remove(node);
            delete node;
        }
        while (GkSurfaceNode* node = m_sSurfaces.GetFirstNode()) {
            m_sSurfaces.Remove(node);
            delete node->m_pBoundaryCurve;
            delete node;
        }
    }
    my_ChainLists(const my_ChainLists&) = delete;
    my_ChainLists& operator=(const my_ChainLists&) = delete;

    GkTList<GkCurveNode> m_sChain;
    GkTList<GkSurfaceNode> m_sSurfaces;
};

// The gap between two surfaces meeting at a corner, filled by a blend
// across the iso-derivative surfaces of their facing iso lines.
long my_fill_corner(const GkContext& context, GkSurfaceNode& j, GkSurfaceNode& n, double tolerance,
                    GkSurface*& fill, GkBSplineCurve*& pointCurve)
{
    // A null fill with 1000 means the surfaces already meet and nothing is to be inserted.
    // Otherwise the caller receives fill and pointCurve, which go into the two result arrays as a
    // pair.
    fill = nullptr;
    pointCurve = nullptr;
    GkBSplineCurve* C1 = nullptr;
    GkBSplineCurve* C2 = nullptr;
    GkBSplineSurface* D1 = nullptr;
    GkBSplineSurface* D2 = nullptr;
    my_DeleteOnExit<GkBSplineCurve> g1(C1), g2(C2);
    my_DeleteOnExit<GkBSplineSurface> g3(D1), g4(D2);
    GkExtent2d const dj = j.m_pSurface->GetNaturalUVDomain(), dn = n.m_pSurface->GetNaturalUVDomain();
    // The facing edges are the largest u of the first surface and the smallest u of the second.
    // This relies on each surface running along its base in u, which my_base_along_u arranges for
    // skins and linear sweeps.
    long status = j.m_pSurface->CreateIsoParametricCurve(context, 0, dj.GetMax().x, 0.01, C1, nullptr);
    if (status == 1000)
        status = n.m_pSurface->CreateIsoParametricCurve(context, 0, dn.GetMin().x, 0.01, C2, nullptr);
    if (status == 1000 && (!C1 || !C2))
        status = 1001;
    if (status != 1000) {
        GK_DERIV_REPORT(status);
        return status;
    }
    GkSolution records[4];
    GkSolutionArray solutions(4, records);
    int flag = 0;
    status = C1->GlobalCoincidenceChecker(C1->GetNaturalInterval(), *C2, C2->GetNaturalInterval(), tolerance, flag,
                                          solutions);
    if (status != 1000) {
        GK_DERIV_REPORT(status);
        return status;
    }
    // One range of coincidence over the whole of the first iso line: the
    // surfaces already meet along it.
    if (solutions.GetSize() == 1 && solutions[0].m_lType == GK_ST_RANGE_OF_VALUES) {
        GkExtent1d const i1 = C1->GetNaturalInterval();
        double const covered = std::fabs(solutions[0].m_sEnd.m_dParameters[0] - solutions[0].m_sStart.m_dParameters[0]);
        if (covered >= (1.0 - 1e-9) * (i1.GetMax() - i1.GetMin()))
            return 1000;
    }
    GkDerivSurfDefinition sides;
    // Neither guide nor morphs are set, so the helper surfaces leave the iso lines with a cross
    // derivative of length 1/3. Continuity 2 gives them third-order sections.
    sides.sampleCount = 100;
    sides.continuity = 2;
    status = sides.CreateIsoDerivativeSurface(context, C1, nullptr, j.m_pSurface, nullptr, tolerance, D1);
    if (status == 1000)
        status = sides.CreateIsoDerivativeSurface(context, C2, nullptr, n.m_pSurface, nullptr, tolerance, D2);
    if (status != 1000) {
        GK_DERIV_REPORT(status);
        return status;
    }
    {
        // The sections borrow the side geometry, which is released here.
        GkBSplineSurface* skinned = nullptr;
        status = my_deriv_corner_skin(context, C1, D1, C2, D2, tolerance, 0, skinned);
        fill = skinned;
    }
    GkVector3d corner;
    // A curve shrunk to the corner point pairs with the fill, so that curves and surfaces keep
    // equal lengths and matching indices.
    if (status == 1000)
        status = j.m_pBaseCurve->EvaluatePoint(j.m_pBaseCurve->GetNaturalInterval().GetMax(), corner);
    if (status == 1000)
        status = GkBSplineCurve::CreatePointCurve(context, corner, 2, pointCurve);
    if (status != 1000) {
        delete fill;
        fill = nullptr;
        delete pointCurve;
        pointCurve = nullptr;
        GK_DERIV_REPORT(status);
    }
    return status;
}

} // namespace

// Sorts the input into a chain, splits it into runs that are smooth enough to share one surface,
// and makes a composite curve and a derivative surface for each. Neighbouring surfaces are then
// compared along their outer boundaries, and gaps are filled or the surfaces rebuilt. Both output
// arrays are emptied first, and after a failure they may hold the results finished so far, which
// belong to the caller.
long GkDerivSurfDefinition::ComputeCompositeCrvAndDerivSurf(const GkContext& context, const GkTA<GkCurve*>& input,
                                                            double tolerance, int joinSmooth, int extendCorners,
                                                            GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces)
{
    curves.ReSet();
    surfaces.ReSet();
    for (unsigned long i = 0; i < input.GetSize(); ++i) {
        // The copies are joined into composites: B-splines only.
        if (input[i] && !input[i]->IsKindOf(14033)) {
            GK_DERIV_REPORT(1007);
            return 1007;
        }
    }
    my_ChainLists lists;
    long status = GkCurveNode::MakeOrientedAndSortedCurves(tolerance, 2, chainFactor, input, lists.m_sChain);
    if (status != 1000) {
        GK_DERIV_REPORT(status);
        return status;
    }
    GkCurveNode* const first = lists.m_sChain.GetFirstNode();
    GkCurveNode* const lastNode = lists.m_sChain.GetLastNode();
    // An open chain ends in a node without a curve, a closed one does not. In the open case the
    // last real curve is the node before it.
    int const closed = lastNode->m_pCurve != nullptr;
    GkCurveNode* const lastCurveNode = closed ? lastNode : lastNode->m_pPrev;
    unsigned long curveNodes = 0;
    for (GkCurveNode* node = first; node; node = node->m_pNext == first ? nullptr : node->m_pNext)
        if (node->m_pCurve)
            ++curveNodes;
    // The overload for free curves takes at most four entries, so a continuity above 1 gets second
    // derivatives and no more.
    unsigned long const k = continuity == 0 ? 3 : 4;

    GkCurveNode* runStart = first;
    while (runStart && runStart->m_pCurve) {
        GkCurveNode* runEnd = runStart;
        unsigned long inRun = 1;
        // A run grows across joints with equal derivatives, and across joints that are only
        // tangent when joinSmooth is set. It stops at a corner, at the end node and, on a loop
        // smooth all round, before first comes up again.
        while ((runEnd->m_bEqualDerivativesWithNext || (joinSmooth && runEnd->m_bSmoothWithNext)) &&
               runEnd->m_pNext != first && runEnd->m_pNext->m_pCurve) {
            runEnd = runEnd->m_pNext;
            ++inRun;
        }
        double Lmax = 0.0;
        for (GkCurveNode* node = runStart;; node = node->m_pNext) {
            if (node->m_dLength > Lmax)
                Lmax = node->m_dLength;
            if (node == runEnd)
                break;
        }
        GkTA<GkVector3d> vectors(0, nullptr, 0);
        GkBSplineCurve* composite = nullptr;
        my_DeleteOnExit<GkBSplineCurve> compositeGuard(composite);
        unsigned long extendStart = 0, extendEnd = 0;
        double sum = 0.0;
        for (GkCurveNode* node = runStart;; node = node->m_pNext) {
            // Shorter curves of a run get fewer stations: at lengths 10 and 5 with sampleCount 25,
            // the densities 1 and 0.5 give 25 and 12 intervals. A curve of nearly no length gets
            // the full density.
            double const ratio = node->m_dLength > 1e-12 && Lmax > 0.0 ? node->m_dLength / Lmax : 1.0;
            GkCurve* copied = nullptr;
            // The curve may be reversed and is given a new interval below, so that is done to a
            // copy and the input stays as it was.
            status = node->m_pCurve->Copy(context, copied);
            if (status == 1000 && (!copied || !copied->IsKindOf(14033)))
                status = 1007;
            if (status != 1000) {
                delete copied;
                GK_DERIV_REPORT(status);
                return status;
            }
            GkBSplineCurve* copy = static_cast<GkBSplineCurve*>(copied);
            my_DeleteOnExit<GkBSplineCurve> copyGuard(copy);
            GkExtent1d const natural = copy->GetNaturalInterval();
            if (node->m_eOrientation == 2) {
                GkExtent1d reversed;
                status = copy->ReverseParameterization(natural, reversed);
                if (status != 1000) {
                    GK_DERIV_REPORT(status);
                    return status;
                }
            }
            // Extension is for corners between different runs, so a single run that takes in the
            // whole chain has none. The two ends of an open chain have no neighbour and are left
            // alone.
            if (extendCorners && inRun < curveNodes) {
                if (node == runStart && !node->m_bSmoothWithPrevious && (node != first || closed))
                    extendStart = 1;
                if (node == runEnd && !node->m_bSmoothWithNext && (node != lastCurveNode || closed))
                    extendEnd = 1;
            }
            double const L = natural.GetMax() - natural.GetMin();
            // The copies get adjoining intervals: parameter lengths 3 and 5 become [0, 3] and [3,
            // 8]. The sample vectors store these parameters, so they rise along the whole run and
            // match the composite.
            status = copy->EditParameterization(GkExtent1d(sum, sum + L));
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            sum += L;
            // The joint's sample comes from the next copy of the run, so that
            // no two stations share a parameter.
            int const openEnd = node != runEnd;
            status = MakeDerivVectors(context, copy, ratio, openEnd, k, vectors);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            // The first copy becomes the composite, and clearing copy keeps copyGuard from
            // deleting it. Later copies are joined on and then freed by the guard.
            if (!composite) {
                composite = copy;
                copy = nullptr;
            } else {
                status = my_deriv_join_composite(context, composite, *copy);
                if (status != 1000) {
                    GK_DERIV_REPORT(status);
                    return status;
                }
            }
            if (node == runEnd)
                break;
        }
        GkBSplineSurface* surface = nullptr;
        my_DeleteOnExit<GkBSplineSurface> surfaceGuard(surface);
        double scale = 1.0, twist = 0.0, lean = 0.0, radius = 0.0, acceleration = 0.0;
        int straight = 0;
        // The same conditions under which MakeDerivVectors settles for two intervals: all cross
        // vectors are equal, so the composite can be swept along the first one, entry 2 of
        // vectors, without skinning.
        if (directionType == 4 && continuity == 0 && morphs.GetSize() == 1) {
            EvaluateMorphs(0.0, scale, twist, lean, radius, acceleration);
            if (reverse)
                lean = -lean;
            straight = twist == 0.0 && lean == 0.0;
        }
        if (straight && vectors.GetSize() >= 3) {
            status = GkBSplineSurface::CreateLinearSweep(context, *composite, vectors[2], surface);
            // Like every derivative surface, along the composite in u.
            GkVector3d end;
            if (status == 1000 && surface)
                status = composite->EvaluatePoint(composite->GetNaturalInterval().GetMax(), end);
            if (status == 1000 && surface)
                status = my_base_along_u(*surface, end);
        } else {
            status = CreateSurfaceFromDerivVectors(context, tolerance, composite, k, vectors, surface);
        }
        if (status == 1000 && !surface)
            status = 1001;
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
        if (extendStart || extendEnd) {
            double const h = 0.5 * composite->ApproximateLength(composite->GetNaturalInterval(), 5);
            for (unsigned long side = 0; side < 2; ++side) {
                if (!(side == 0 ? extendStart : extendEnd))
                    continue;
                GkBSplineSurface* extended = nullptr;
                status = surface->CreateExtendedSurface(context, 0, side, h, (GkContinuityType)4, extended);
                if (status == 1000 && !extended)
                    status = 1001;
                if (status != 1000) {
                    GK_DERIV_REPORT(status);
                    return status;
                }
                delete surface;
                surface = extended;
            }
        }
        GkBSplineCurve* boundary = nullptr;
        // The iso line at the largest v is the edge away from the base, where neighbouring
        // surfaces are compared later.
        status = surface->CreateIsoParametricCurve(context, 1, surface->GetNaturalUVDomain().GetMax().y, 0.01, boundary,
                                                   nullptr);
        if (status == 1000 && !boundary)
            status = 1001;
        if (status != 1000) {
            delete boundary;
            GK_DERIV_REPORT(status);
            return status;
        }
        lists.m_sSurfaces.Append(new GkSurfaceNode(composite, surface, boundary, extendStart, extendEnd));
        curves.Add(composite);
        surfaces.Add(surface);
        // Cleared after the arrays have taken the pointers, or the guards would delete what the
        // caller now owns.
        composite = nullptr;
        surface = nullptr;
        GkCurveNode* after = runEnd->m_pNext;
        // On a loop the node after the last run is first again, and on an open chain it is the
        // node without a curve; either ends the loop.
        runStart = after && after->m_pCurve && after != first ? after : nullptr;
    }
    while (GkCurveNode* node = lists.m_sChain.GetFirstNode()) {
        lists.m_sChain.Remove(node);
        delete node;
    }
    GkSurfaceNode* const firstSurface = lists.m_sSurfaces.GetFirstNode();
    if (!firstSurface || firstSurface->m_pNext == firstSurface)
        return 1000;

    // p is the position behind surface j in the output arrays, which shift as fills go in. A fill
    // between the first two goes in at 1 and moves the second surface to 2, so p becomes 3, right
    // behind it.
    unsigned long p = 1;
    for (GkSurfaceNode* j = firstSurface; j; j = j->m_pNext == firstSurface ? nullptr : j->m_pNext) {
        GkSurfaceNode* n = j->m_pNext;
        if (!closed && n == firstSurface)
            break;
        GkBSplineCurve* bj = j->m_pBoundaryCurve;
        GkBSplineCurve* bn = n->m_pBoundaryCurve;
        GkExtent1d const ij = bj->GetNaturalInterval(), in = bn->GetNaturalInterval();
        // A boundary shrunk to a point or closed on itself has no end at the corner, so such a
        // pair is passed over.
        if (!bj->IsDegenerate(1e-12) && !bj->IsClosed(ij, 0.0)) {
            GkSolution records[8];
            GkSolutionArray solutions(8, records);
            status = bj->GlobalCurveSolve(ij, *bn, in, 3, tolerance, nullptr, nullptr, 1, solutions);
            if (status != 1000) {
                GK_DERIV_REPORT(status);
                return status;
            }
            if (solutions.GetSize() == 0) {
                GK_DERIV_REPORT(1001);
                return 1001;
            }
            double const t1 = solutions[0].m_sStart.m_dParameters[0];
            double const t2 = solutions[0].m_sStart.m_dParameters[1];
            // Boundaries that meet at an end of both leave a plain corner. If they meet elsewhere
            // on either curve, both surfaces are marked, which sends them to the rebuilding loop
            // at the end.
            if (!j->m_bExtendEnd && !(ij.IsValueOnBoundary(t1, 1e-12) && in.IsValueOnBoundary(t2, 1e-12))) {
                j->m_bExtendEnd = 1;
                n->m_bExtendStart = 1;
            }
            if (j->m_bExtendEnd) {
                GkVector3d q1, q2;
                status = bj->EvaluatePoint(t1, q1);
                if (status == 1000)
                    status = bn->EvaluatePoint(t2, q2);
                if (status != 1000) {
                    GK_DERIV_REPORT(status);
                    return status;
                }
            } else {
                GkSurface* fill = nullptr;
                GkBSplineCurve* pointCurve = nullptr;
                status = my_fill_corner(context, *j, *n, tolerance, fill, pointCurve);
                if (status != 1000)
                    return status;
                if (fill) {
                    // Both arrays take the pair at the same index. On the last corner of a loop p
                    // equals the size of the arrays, so the fill goes to the end.
                    surfaces.InsertAt(p, fill, 1);
                    curves.InsertAt(p, pointCurve, 1);
                    ++p;
                }
            }
        }
        ++p;
    }
    // Marked surfaces become ruled surfaces from their base curve to their boundary. This loop has
    // to run after the corners, which read the surfaces and boundaries as they were first built.
    for (GkSurfaceNode* node = firstSurface; node; node = node->m_pNext == firstSurface ? nullptr : node->m_pNext) {
        if (!node->m_bExtendStart && !node->m_bExtendEnd)
            continue;
        status = my_recreate_surface(context, node->m_pSurface, node->m_pBaseCurve, node->m_pBoundaryCurve, tolerance,
                                     sampleCount);
        if (status != 1000) {
            GK_DERIV_REPORT(status);
            return status;
        }
    }
    return 1000;
}
