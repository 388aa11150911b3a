/*
 * Represents the surface swept by a B-spline profile along a fixed vector, held both as profile,
 * origin, vector and STEP range and as a rational net in the base class. MakeNurb derives the net
 * from the canonical data, and SwapUV, Transform and TrimWithDomain have to change the two
 * together, since evaluation and solving read whichever is cheaper. The STEP side has the profile
 * along u and the sweep along v, while the net may run the other way round when m_bSwapUV is set,
 * so parameters cross between them through the two Convert methods. Several shortcuts depend on
 * m_bRightSection, the profile lying in a plane normal to the sweep. The intersection methods
 * reduce surface problems to curve problems on the profile, and raise a fallback flag when the
 * general intersector has to take over.
 */
#include "GkSurfOfExtrusion.h"

#include "GkAnalyticTsect.h"
#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCompositeCurve.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkObjDelete.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"
#include "GkSolutionArray.h"
#include "GkTArray.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_math.h"
#include "my_nurbs_srf.h"

#include <cmath>
#include <cstdio>

// Heights along the extrusion are STEP v values, multiples of the extrusion
// vector V, over the whole STEP v range [vmin, vmax]: the profile sits at
// v = 0 and the surface may reach below it.

namespace {

// sin(1e-6 degrees): directions within that angle count as parallel.
double const kSinAngleTol = 1.7453292519943295e-08;

// Sample of the profile at a normalised position of its natural interval.
GkVector3d my_natural_sample(const GkBSplineCurve& profile, double fraction)
{
    // An evaluation that fails is reported but not passed on, so the caller gets whatever p then
    // holds, which starts as the zero vector. The constructors, which have no status to return,
    // use the sample.
    GkVector3d p(0.0, 0.0, 0.0);
    long const status = profile.EvaluatePoint(profile.GetNaturalInterval().Evaluate(fraction), p);
    if (status != 1000)
        GK_REPORT(status);
    return p;
}

// Sample of the profile at a normalised position of its STEP interval.
GkVector3d my_step_sample(const GkBSplineCurve& profile, double fraction)
{
    // EvaluateSTEP fills an array of derivatives; order 0 asks for the point alone, so a single
    // vector is room enough.
    GkVector3d p(0.0, 0.0, 0.0);
    long const status = profile.EvaluateSTEP(profile.GetSTEPInterval().Evaluate(fraction), 0, 1, &p);
    if (status != 1000)
        GK_REPORT(status);
    return p;
}

// Does the profile lie in the plane through the point normal to the extrusion?
int my_right_section(const GkBSplineCurve& profile, const GkVector3d& point, const GkVector3d& extrusion)
{
    // The squared length is compared, so 1e-24 stands for a vector 1e-12 long. Anything shorter
    // has no usable direction and the profile then counts as no right section.
    GkVector3d normal = extrusion;
    if (normal.LengthSquared() < 1e-24)
        return 0;
    normal.Unitize();
    int onPlane = 0;
    double distance = 0.0;
    // The normal is a unit vector by now, which makes the tolerance a length that grows with the
    // distance from the origin: with a largest coordinate of 99 it is 1e-10 * 100 = 1e-8.
    long const status = profile.IsOnPlane(point, normal, 1e-10 * (point.GetMaxDimension() + 1.0), onPlane, distance);
    if (status != 1000)
        GK_REPORT(status);
    return onPlane ? 1 : 0;
}

// Parallel (or anti-parallel) within 1e-6 degrees, measured by the sine so
// that nearly equal directions are not lost to the rounding of an arc cosine.
int my_parallel(const GkVector3d& a, const GkVector3d& b)
{
    // The test is written as not greater, so that a length that is not a number is turned away
    // along with a vanishing one.
    double const la = a.Length(), lb = b.Length();
    if (!(la > 1e-12) || !(lb > 1e-12))
        return 0;
    // Here a * b is the cross product, whose length is la * lb times the sine of the angle.
    // Multiplying the bound by both lengths spares a division and leaves the answer independent of
    // the vectors' sizes.
    return (a * b).Length() < kSinAngleTol * la * lb ? 1 : 0;
}

// Perpendicular within the same angle as my_parallel. The dot product is la * lb times the cosine,
// and near a right angle the cosine equals the sine of the deviation, so one constant serves both
// tests. Null vectors are neither parallel nor perpendicular to anything.
int my_perpendicular(const GkVector3d& a, const GkVector3d& b)
{
    double const la = a.Length(), lb = b.Length();
    if (!(la > 1e-12) || !(lb > 1e-12))
        return 0;
    return gkos_Fabs(a.Dot(b)) < kSinAngleTol * la * lb ? 1 : 0;
}

// The identity placement moved by a vector.
GkAxis2Placement my_translation(const GkVector3d& by)
{
    GkAxis2Placement placement;
    placement.Translate(by);
    return placement;
}

// Two extents count as the same when each contains the other, which leaves any tolerance to
// IsContainedBy instead of comparing the limits here.
int my_same_extent(const GkExtent2d& a, const GkExtent2d& b)
{
    return a.IsContainedBy(b) && b.IsContainedBy(a) ? 1 : 0;
}

// A plain B-spline copy of a curve, moved by a vector.
long my_moved_copy(const GkContext& context, const GkBSplineCurve& curve, const GkVector3d& by,
                   GkBSplineCurve*& result)
{
    // The copy constructor of the base curve class is named outright, so the result is a
    // GkBSplineCurve even if the argument is of a derived class.
    result = new (context) GkBSplineCurve(curve);
    if (!result) {
        GK_REPORT(1006);
        return 1006;
    }
    // A zero move skips the transform, so the copy keeps the very numbers of the source.
    if (by.LengthSquared() == 0.0)
        return 1000;
    long const status = result->Transform(my_translation(by), nullptr);
    if (status != 1000) {
        // On failure the half-made copy is deleted and the pointer nulled, so callers may hand
        // result to a deleter or test it without looking at the status first.
        delete result;
        result = nullptr;
        GK_REPORT(status);
    }
    return status;
}

// Drops every curve appended so far and empties the list (a declined pair
// leaves nothing behind).
} // namespace

// Builds the surface from canonical data known in full, as the recogniser does. The surface takes
// the profile over and deletes it in the destructor. No net is made here: the caller either runs
// MakeNurb or sets a record. With a null profile the object exists, but methods that need the
// profile answer 1006.
GkSurfOfExtrusion::GkSurfOfExtrusion(GkBSplineCurve* profile, const GkVector3d& origin, const GkVector3d& extrusion,
                                     const GkExtent2d& stepDomain, int swapUV)
    : GkBSplineSurface(), m_pProfile(profile), m_bPlanar(1), m_vOrigin(origin), m_vExtrusion(extrusion),
      m_STEPDomain(stepDomain), m_bSwapUV(swapUV), m_bRightSection(0)
{
    GK_ASSERT(m_pProfile != nullptr);
    if (!m_pProfile) {
        m_bPlanar = 0;
        return;
    }
    // The sample's size joins the origin's in the tolerance, so that a profile lying far from the
    // origin is not called non-planar because of rounding in its own coordinates.
    GkVector3d const s1 = my_natural_sample(*m_pProfile, 0.45678);
    if (!m_pProfile->IsPlanar(1e-10 * (origin.GetMaxDimension() + 1.0 + s1.GetMaxDimension())))
        m_bPlanar = 0;
    // One point of the profile fixes the plane to test against: if the whole profile lies in the
    // plane through this point normal to the sweep, it is a right section.
    GkVector3d const s2 = my_step_sample(*m_pProfile, 0.5);
    m_bRightSection = my_right_section(*m_pProfile, s2, m_vExtrusion);
}

// Builds the surface from profile and vector alone. The u limits given as 0 in the initialiser are
// replaced at the end by the profile's STEP interval, while v keeps the wide default range until
// AdjustSTEPUVDomain narrows it.
GkSurfOfExtrusion::GkSurfOfExtrusion(GkBSplineCurve* profile, const GkVector3d& extrusion, int swapUV)
    : GkBSplineSurface(), m_pProfile(profile), m_bPlanar(1), m_vOrigin(0.0, 0.0, 0.0), m_vExtrusion(extrusion),
      m_STEPDomain(GkVector2d(0.0, -1234567.0), GkVector2d(0.0, 1234567.0)), m_bSwapUV(swapUV), m_bRightSection(0)
{
    GK_ASSERT(m_pProfile != nullptr);
    if (!m_pProfile) {
        m_bPlanar = 0;
        return;
    }
    GkVector3d const s1 = my_natural_sample(*m_pProfile, 0.45678);
    if (!m_pProfile->IsPlanar(1e-10 * (s1.GetMaxDimension() + 1.0)))
        m_bPlanar = 0;
    // The origin is taken from the profile itself, which puts the level v = 0 on the profile. Code
    // that measures heights from m_vOrigin counts on that.
    m_vOrigin = my_step_sample(*m_pProfile, 0.45678);
    m_bRightSection = my_right_section(*m_pProfile, m_vOrigin, m_vExtrusion);
    GkExtent1d const interval = m_pProfile->GetSTEPInterval();
    m_STEPDomain.m_vMin.x = interval.GetMin();
    m_STEPDomain.m_vMax.x = interval.GetMax();
}

// Copies the net through the base class and then the profile as a separate object, since each
// surface deletes its own. m_pProfile starts as null, so when the copy fails the destructor has
// nothing wrong to delete and methods that need the profile report 1006.
GkSurfOfExtrusion::GkSurfOfExtrusion(const GkSurfOfExtrusion& other)
    : GkBSplineSurface(other), m_pProfile(nullptr), m_bPlanar(other.m_bPlanar), m_vOrigin(other.m_vOrigin),
      m_vExtrusion(other.m_vExtrusion), m_STEPDomain(other.m_STEPDomain), m_bSwapUV(other.m_bSwapUV),
      m_bRightSection(other.m_bRightSection)
{
    GkContext const* context = GetContext();
    if (!other.m_pProfile || !context) {
        GK_REPORT(1001);
        return;
    }
    GkCurve* copy = nullptr;
    long const status = other.m_pProfile->Copy(*context, copy);
    // The kind is checked before the cast below; a curve of another kind is deleted here because
    // nobody else holds it.
    if (status != 1000 || !copy || !copy->IsKindOf(14033)) {
        delete copy;
        GK_REPORT(1001);
        return;
    }
    m_pProfile = static_cast<GkBSplineCurve*>(copy);
}

GkSurfOfExtrusion::~GkSurfOfExtrusion()
{
    delete m_pProfile;
}

long GkSurfOfExtrusion::GetType() const
{
    return 15030;
}

int GkSurfOfExtrusion::IsKindOf(long id) const
{
    return id == 15030 ? 1 : GkBSplineSurface::IsKindOf(id);
}

void GkSurfOfExtrusion::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "\nGkSurfOfExtrusion  Swap UV = %1d, Transform - \n", m_bSwapUV);
    gkos_WriteBuffer(text);
    if (m_pProfile)
        m_pProfile->Dump();
    GkBSplineSurface::Dump();
}

// Hands out the surface's own profile, not a copy. It stays owned by the surface, and MakeNurb,
// Transform or UnionCoincidenceDomains may change or replace it.
long GkSurfOfExtrusion::GetCanonical(GkBSplineCurve*& profile, GkVector3d& extrusion) const
{
    profile = m_pProfile;
    extrusion = m_vExtrusion;
    return 1000;
}

GkExtent2d GkSurfOfExtrusion::GetSTEPUVDomain() const
{
    return m_STEPDomain;
}

// The straight range as the net has it, which need not equal the STEP v range: a recognised
// surface keeps the record it was found in. The direction reported is 0 when the net is swapped
// and 1 otherwise. Without a net the STEP v range is returned in its place.
GkExtent1d GkSurfOfExtrusion::GetLinearParamExtent(GkSurfParamType* dir) const
{
    if (dir)
        *dir = m_bSwapUV ? 0 : 1;
    if (EnsureNet() != 1000)
        return GkExtent1d(m_STEPDomain.m_vMin.y, m_STEPDomain.m_vMax.y);
    GkExtent2d const natural = GetNaturalUVDomain();
    return m_bSwapUV ? GkExtent1d(natural.m_vMin.x, natural.m_vMax.x)
                     : GkExtent1d(natural.m_vMin.y, natural.m_vMax.y);
}

// In STEP parameters the sweep runs along v whatever m_bSwapUV says, so the direction is a
// constant 1 here, unlike in GetLinearParamExtent.
GkExtent1d GkSurfOfExtrusion::GetSTEPLinearParamExtent(GkSurfParamType* dir) const
{
    if (dir)
        *dir = 1;
    return GkExtent1d(m_STEPDomain.m_vMin.y, m_STEPDomain.m_vMax.y);
}

long GkSurfOfExtrusion::Copy(const GkContext& context, GkSurface*& copy) const
{
    copy = new (context) GkSurfOfExtrusion(*this);
    if (!copy) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

// Makes an unswapped surface with its net in one go. When MakeNurb fails, result still points to
// the new surface, and it is the caller who holds it.
long GkSurfOfExtrusion::CreateCanonical(const GkContext& context, GkBSplineCurve* profile,
                                        const GkVector3d& extrusion, GkSurfOfExtrusion*& result)
{
    result = new (context) GkSurfOfExtrusion(profile, extrusion, 0);
    if (!result) {
        GK_REPORT(1006);
        return 1006;
    }
    long const status = result->MakeNurb();
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

// ---- evaluation in the STEP parameterisation ----------------------------------------

long GkSurfOfExtrusion::EvaluateSTEPPoint(const GkVector2d& stepUV, GkVector3d& point) const
{
    if (!m_pProfile) {
        GK_REPORT(1006);
        return 1006;
    }
    // A point outside the STEP domain is moved to the nearest place on it instead of being
    // refused. The conversions between STEP and net parameters are stricter and answer 1001.
    GkVector2d uv = stepUV;
    if (!m_STEPDomain.ContainsPoint2d(uv, 1e-12))
        uv = m_STEPDomain.ClampPoint2d(uv);
    GkVector3d c;
    long const status = m_pProfile->EvaluateSTEP(uv.x, 0, 1, &c);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The profile lies at v = 0, so the sweep adds v times the vector: with a profile point (1, 0,
    // 0), V = (0, 0, 2) and v = 1.5 the result is (1, 0, 3).
    point = c + uv.y * m_vExtrusion;
    return 1000;
}

long GkSurfOfExtrusion::EvaluateSTEP(const GkVector2d& stepUV, unsigned long uOrder, unsigned long vOrder, int,
                                     int, int triangular, GkVector3d* derivs) const
{
    // First derivatives are as far as this goes; the general evaluator on the net is not asked for
    // higher ones.
    if (uOrder > 1 || vOrder > 1) {
        GK_REPORT(1001);
        return 1001;
    }
    long status = EvaluateSTEPPoint(stepUV, derivs[0]);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (uOrder == 1) {
        // The parameter is clamped just as EvaluateSTEPPoint does, so the derivative belongs to
        // the point already stored in derivs[0].
        GkVector2d uv = stepUV;
        if (!m_STEPDomain.ContainsPoint2d(uv, 1e-12))
            uv = m_STEPDomain.ClampPoint2d(uv);
        GkVector3d c[2];
        status = m_pProfile->EvaluateSTEP(uv.x, 1, 1, c);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // The v orders are stored innermost: with vOrder 0 the u derivative lands in slot 1, with
        // vOrder 1 it moves to slot 2 and leaves slot 1 for the v derivative. The profile's own
        // derivative serves, as the sweep adds a term free of u.
        derivs[vOrder + 1] = c[1];
    }
    if (vOrder == 1)
        derivs[1] = m_vExtrusion;
    // The mixed derivative of a sweep along a fixed vector vanishes.
    if (uOrder == 1 && vOrder == 1 && !triangular)
        derivs[3] = GkVector3d(0.0, 0.0, 0.0);
    return 1000;
}

// ---- parameter exchange ----------------------------------------------------------------
// The straight direction maps by normalised position between the STEP v range
// and the net's straight range, so the two conversions are exact inverses for
// every net, oblique extrusions included.

long GkSurfOfExtrusion::ConvertUVFromNURBSToSTEP(const GkVector2d& nurbsUV, GkVector2d& stepUV) const
{
    if (!m_pProfile) {
        GK_REPORT(1006);
        return 1006;
    }
    long status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The range test comes after EnsureNet, because the natural domain belongs to the net.
    GkExtent2d const natural = GetNaturalUVDomain();
    if (!natural.ContainsPoint2d(nurbsUV, 1e-12)) {
        GK_REPORT(1001);
        return 1001;
    }
    // w is the coordinate along the sweep and c the one along the profile; the swap flag decides
    // which of the net's two parameters is which.
    double const w = m_bSwapUV ? nurbsUV.x : nurbsUV.y;
    double const c = m_bSwapUV ? nurbsUV.y : nurbsUV.x;
    GkExtent1d const straight = GetLinearParamExtent(nullptr);
    // Normalised position along the sweep, taken as 0 for a range without length. The clamp
    // absorbs the 1e-12 by which the test above lets a point lie outside. For a straight range [0,
    // 1] and STEP v in [0, 5], w = 0.25 gives t = 0.25 and v = 1.25.
    double t = straight.GetLength() > 0.0 ? (w - straight.GetMin()) / straight.GetLength() : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    double stepU = 0.0;
    // The profile converts its own parameter, since its STEP form may be related to its spline
    // parameter by more than a linear map. This needs the net's profile direction to carry the
    // profile's natural parameter, as MakeNurb arranges.
    status = m_pProfile->ConvertTFromNURBSToSTEP(c, stepU);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    stepUV.x = stepU;
    stepUV.y = m_STEPDomain.m_vMin.y + t * (m_STEPDomain.m_vMax.y - m_STEPDomain.m_vMin.y);
    return 1000;
}

long GkSurfOfExtrusion::ConvertUVFromSTEPToNURBS(const GkVector2d& stepUV, GkVector2d& nurbsUV) const
{
    if (!m_pProfile) {
        GK_REPORT(1006);
        return 1006;
    }
    if (!m_STEPDomain.ContainsPoint2d(stepUV, 1e-12)) {
        GK_REPORT(1001);
        return 1001;
    }
    long status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const size = m_STEPDomain.m_vMax.y - m_STEPDomain.m_vMin.y;
    // The same normalised map in reverse: v = 1.25 in [0, 5] gives f = 0.25, and on a straight
    // range [0, 1] the net parameter 0.25 again.
    double const f = size > 0.0 ? (stepUV.y - m_STEPDomain.m_vMin.y) / size : 0.0;
    GkExtent1d const straight = GetLinearParamExtent(nullptr);
    double const w = straight.Evaluate(f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f));
    double c = 0.0;
    status = m_pProfile->ConvertTFromSTEPToNURBS(stepUV.x, c);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The net's order of parameters is restored last, the sweep coordinate going first when the
    // net is swapped.
    nurbsUV = m_bSwapUV ? GkVector2d(w, c) : GkVector2d(c, w);
    return 1000;
}

// ---- domain changes and edits -----------------------------------------------------------

long GkSurfOfExtrusion::AdjustSTEPUVDomain(const GkExtent2d& stepDomain)
{
    // An unchanged domain costs nothing and, more to the point, sends no edit notices, because
    // MakeNurb is not reached.
    if (my_same_extent(stepDomain, m_STEPDomain))
        return 1000;
    // The new domain is stored before the rebuild because MakeNurb reads its u and v limits from
    // m_STEPDomain.
    m_STEPDomain = stepDomain;
    long const status = MakeNurb();
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkSurfOfExtrusion::TrimWithDomain(GkExtent2d& domain)
{
    long status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkExtent2d const natural = GetNaturalUVDomain();
    // The box has to lie inside the net's domain; trimming can shorten the surface but not extend
    // it. To extend it, AdjustSTEPUVDomain rebuilds the net from the canonical data.
    if (!domain.IsContainedBy(natural)) {
        GK_REPORT(1001);
        return 1001;
    }
    if (natural.IsContainedBy(domain))
        return 1000;
    // The STEP corners are read on the untrimmed net, whose straight range
    // the STEP v range still describes.
    GkVector2d s0, s1;
    status = ConvertUVFromNURBSToSTEP(domain.m_vMin, s0);
    if (status == 1000)
        status = ConvertUVFromNURBSToSTEP(domain.m_vMax, s1);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = GkBSplineSurface::TrimWithDomain(domain);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The caller's box is overwritten with the domain the trimmed net really has.
    domain = GetNaturalUVDomain();
    GkExtent2d stepDomain;
    // The two converted corners are sorted in each direction, so the new STEP domain runs upward
    // even where a conversion reverses the order.
    status = stepDomain.SetMinMax(GkVector2d(s0.x < s1.x ? s0.x : s1.x, s0.y < s1.y ? s0.y : s1.y),
                                  GkVector2d(s0.x < s1.x ? s1.x : s0.x, s0.y < s1.y ? s1.y : s0.y));
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The STEP domain is changed last, once net and corners are known good. The profile itself is
    // not cut here; the next MakeNurb sees that its interval differs from the u range and adjusts
    // it.
    m_STEPDomain = stepDomain;
    return 1000;
}

// The swapped net keeps the canonical data; only the flag changes.
long GkSurfOfExtrusion::SwapUV()
{
    // The flag turns over only after the base class has swapped the net. MakeNurb swaps a fresh
    // net by the flag as it stands, so a flag changed too early would leave net and flag telling
    // different stories.
    long status = EnsureNet();
    if (status == 1000)
        status = GkBSplineSurface::SwapUV();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    m_bSwapUV = m_bSwapUV ? 0 : 1;
    return 1000;
}

// The canonical data are transformed directly, with the net, so that oblique
// extrusions (which no recogniser finds again) transform as well.
long GkSurfOfExtrusion::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    if (!m_pProfile) {
        GK_REPORT(1006);
        return 1006;
    }
    double factor = 1.0;
    // Only a scale equal in its three components keeps the sweep's proportions, so any other is
    // refused with 1001. A null scale and (1, 1, 1) both leave factor at 1; (2, 2, 2) gives 2.
    if (scale && ((*scale)[0] != 1.0 || (*scale)[1] != 1.0 || (*scale)[2] != 1.0)) {
        double const sx = (*scale)[0];
        double const tol = 1e-12 * (gkos_Fabs(sx) + 1.0);
        if (!(gkos_Fabs(sx - (*scale)[1]) < tol) || !(gkos_Fabs(sx - (*scale)[2]) < tol)) {
            GK_REPORT(1001);
            return 1001;
        }
        factor = sx;
    }
    // The net has to exist before the profile moves: one built from the moved profile and then
    // passed to the base Transform would be transformed twice.
    long status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The profile first: of the two, only it can refuse.
    status = m_pProfile->Transform(placement, scale);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = GkBSplineSurface::Transform(placement, scale);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The origin is a point and takes the placement's translation; the extrusion is a vector and
    // does not. Both are scaled first. The STEP v range needs no change, as it counts multiples of
    // the vector, which has grown by the same factor.
    GkVector3d origin, vector;
    placement.TransformPoint(factor * m_vOrigin, origin);
    placement.TransformVector(factor * m_vExtrusion, vector);
    m_vOrigin = origin;
    m_vExtrusion = vector;
    return 1000;
}

// Rebuilds the net from profile, vector, STEP domain and swap flag. The steps run from fitting the
// profile, through a temporary surface, to exchanging records, so a failure on the way leaves the
// former net in place.
long GkSurfOfExtrusion::MakeNurb()
{
    if (!m_pProfile) {
        GK_REPORT(1006);
        return 1006;
    }
    GkContext const* context = GetContext();
    if (!context) {
        GK_REPORT(1006);
        return 1006;
    }
    GkExtent1d const uRange(m_STEPDomain.m_vMin.x, m_STEPDomain.m_vMax.x);
    GkExtent1d const current = m_pProfile->GetSTEPInterval();
    long status = 1000;
    // The profile is brought to the STEP u range first, since the points, knots and natural
    // interval read below must describe the same stretch. An interval that already agrees is left
    // alone.
    if (!(current.IsContainedBy(uRange) && uRange.IsContainedBy(current))) {
        status = m_pProfile->AdjustSTEPInterval(uRange);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    if (!m_pProfile->IsKindOf(14033)) {
        GK_REPORT(1006);
        return 1006;
    }
    unsigned long dimension = 0, degree = 0;
    GkTA<GkVector3d> points(*context);
    GkBSplineCurveForm form = GK_BSPLINE_FORM_UNSPECIFIED;
    GkTA<unsigned long> multiplicities(*context);
    GkTA<double> knots(*context);
    GkKnotType knotType = 1;
    GkTA<double> weights(*context);
    status = m_pProfile->GetCanonical(dimension, degree, points, form, multiplicities, knots, knotType, weights);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The sweep is a surface of degree 1 across: each profile point gives two net points, the v
    // index running fastest. With V = (0, 0, 2) and v in [-1, 3], the point (1, 0, 0) gives (1, 0,
    // -2) and (1, 0, 6).
    double const vmin = m_STEPDomain.m_vMin.y, vmax = m_STEPDomain.m_vMax.y;
    GkTA<GkVector3d> net(*context);
    GkTA<double> netWeights(*context);
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        net.Add(points[i] + vmin * m_vExtrusion);
        net.Add(points[i] + vmax * m_vExtrusion);
        // Both ends of a ruling carry the profile point's weight, which keeps the rational factor
        // free of v. A profile without weights leaves the list empty.
        if (weights.GetSize()) {
            netWeights.Add(weights[i]);
            netWeights.Add(weights[i]);
        }
    }
    // Two knots of multiplicity 2 are the clamped vector vmin, vmin, vmax, vmax that degree 1 with
    // two points needs. So a net made here has the STEP v value itself as its straight parameter.
    GkTA<unsigned long> vMultiplicities(*context);
    vMultiplicities.Add(2);
    vMultiplicities.Add(2);
    GkTA<double> vKnots(*context);
    vKnots.Add(vmin);
    vKnots.Add(vmax);
    GkExtent1d const natural = m_pProfile->GetNaturalInterval();
    GkExtent2d const domain(GkVector2d(natural.GetMin(), vmin), GkVector2d(natural.GetMax(), vmax));
    GkBSplineSurface* surface = nullptr;
    status = GkBSplineSurface::CreateCanonical(*context, degree, 1, net, (GkBSplineSurfaceForm)8, multiplicities, vMultiplicities, knots,
                                               vKnots, knotType, &netWeights, &domain, surface);
    if (status == 1000 && !surface)
        status = 1006;
    if (status != 1000) {
        delete surface;
        GK_REPORT(status);
        return status;
    }
    // From here on the temporary is deleted on each way out, including the successful one, when it
    // carries the old record away.
    GkObjDelete dropSurface(surface);
    if (m_bSwapUV) {
        status = surface->SwapUV();
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    // The new record is adopted; the old one leaves with the temporary.
    // Whatever was cached of a former net is dropped.
    int const rebuilt = GetQdNurbPointer() != nullptr;
    // Notices go out in a pair around the exchange, and just when a net was there before; a first
    // build has no listeners' data to invalidate.
    if (rebuilt)
        Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    SwapRecords(*surface);
    if (rebuilt)
        Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

// ---- generators and directrices -------------------------------------------------------

long GkSurfOfExtrusion::CreateGeneratorFromDistance(const GkContext& context, double distance,
                                                    GkBSplineCurve*& generator) const
{
    generator = nullptr;
    if (!m_pProfile) {
        GK_REPORT(1006);
        return 1006;
    }
    double const vmin = m_STEPDomain.m_vMin.y, vmax = m_STEPDomain.m_vMax.y;
    // The height is a multiple of V, not a length, and is clamped into the v range instead of
    // being refused. For a range [0, 3], a value of 3.2 gives the profile moved by 3 * V.
    double const v = distance < vmin ? vmin : (distance > vmax ? vmax : distance);
    long const status = my_moved_copy(context, *m_pProfile, v * m_vExtrusion, generator);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkSurfOfExtrusion::CreateDirectrixFromPoint(const GkContext& context, const GkVector3d& point, double tolerance,
                                                 GkBSplineCurve*& directrix) const
{
    directrix = nullptr;
    double t = 0.0;
    // t is the height of the point's foot on the axis line, in multiples of V from the origin. How
    // far the point lies from that line does not matter, and it is not checked that the point is
    // on the surface.
    long status = gkgu_LineClosestPoint(m_vOrigin, m_vExtrusion, point, t);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const a = m_STEPDomain.m_vMin.y, b = m_STEPDomain.m_vMax.y;
    // The tolerance is a length; t counts multiples of V. A point a little
    // beyond an end still gives the ruling over exactly [a, b].
    double const length = m_vExtrusion.Length();
    // With |V| = 2, range [0, 10] and tolerance 0.01, a point at t = -0.004 lies 0.008 below the
    // end and passes, while t = -0.006 lies 0.012 below and is refused.
    int const inside = (t >= a || (a - t) * length <= tolerance) && (t <= b || (t - b) * length <= tolerance);
    if (!inside) {
        GK_REPORT(1001);
        return 1001;
    }
    // Both ends are reached from the given point itself, so the line passes through it exactly: at
    // t = 4 in [0, 10] it runs from point - 4 * V to point + 6 * V.
    status = GkBSplineCurve::CreateLineSegment(context, 3, point - (t - a) * m_vExtrusion,
                                               point + (b - t) * m_vExtrusion, directrix, 1);
    if (status == 1000 && !directrix)
        status = 1006;
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

// ---- point solving, projection and inversion ----------------------------------------------

namespace {

// The axial part of a point problem on a right extrusion: t, the normalised
// position of X along the STEP v range (clamped into [0, 1]), and Q, X moved
// along the extrusion into the plane of the profile through the origin.
long my_axial_split(const GkSurfOfExtrusion& surface, const GkVector3d& X, double& t, GkVector3d& Q)
{
    GkExtent2d const step = surface.GetSTEPUVDomain();
    GkVector3d const V = surface.GetExtrusionVector();
    GkVector3d const origin = surface.GetOrigin();
    double const vmin = step.m_vMin.y, vmax = step.m_vMax.y;
    // A is the bottom of the axis segment and D spans it, so the solve gives a position that is 0
    // at vmin and 1 at vmax. For V = (0, 0, 2), v in [-1, 3] and the origin at zero, A is at z =
    // -2 and D is 8 long; a point at z = 4 gives t = 0.75, that is v = 2.
    GkVector3d const A = origin + vmin * V;
    GkVector3d D = (vmax - vmin) * V;
    long status = 1000;
    t = 0.0;
    if (D.LengthSquared() > 1e-24) {
        status = gkgu_LineClosestPoint(A, D, X, t);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    } else {
        // A range without height leaves no segment to measure along, so t stays 0 and V alone
        // supplies the direction for the projection below.
        D = V;
    }
    double s = 0.0;
    // Here the line runs through X and the origin is the point dropped on it, so Q is the place on
    // X's own ruling that is level with the origin. In the example X at z = 4 gives s = -0.5 and Q
    // at z = 0.
    status = gkgu_LineClosestPoint(X, D, origin, s);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    Q = X + s * D;
    // The clamp comes after Q is found and does not touch it: a point beyond an end is solved
    // against the profile as usual and then placed on the end level.
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return 1000;
}

} // namespace

// Turns a point solve on the surface into one on the profile. On a right extrusion the distance
// splits into a part along the sweep, settled by my_axial_split, and a part in the profile's
// plane. Each curve solution becomes a surface solution at the same height.
long GkSurfOfExtrusion::DropPointFast(const GkExtent2d& domain, GkSolverOperationType operation,
                                      const GkVector3d& point, const GkVector3d* direction, double accuracy,
                                      const double* distance, GkSolutionRequestedType requested,
                                      GkSolutionArray& solutions) const
{
    // The answer 1001 is not reported as an error: it tells the caller that the shortcut does not
    // apply.
    if (!m_bRightSection || !m_pProfile)
        return 1001;
    long status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    solutions.ReSet();
    double t = 0.0;
    GkVector3d Q;
    status = my_axial_split(*this, point, t, Q);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Evaluating at (t, t) puts both parameters at that position; the one along the profile is
    // overwritten below for each solution. A natural domain [0, 2] by [0, 10] with t = 0.25 gives
    // (0.5, 2.5), and without a swap the result is (c, 2.5).
    GkVector2d const base = GetNaturalUVDomain().Evaluate(t, t);
    GkExtent1d const interval = m_bSwapUV ? GkExtent1d(domain.m_vMin.y, domain.m_vMax.y)
                                          : GkExtent1d(domain.m_vMin.x, domain.m_vMax.x);
    GkSolution buffer[16];
    GkSolutionArray found(16, buffer);
    status = m_pProfile->GlobalPointSolve(interval, operation, Q, accuracy, distance, nullptr, requested, found);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // On a periodic profile the seam point can come back twice, once for each end of the interval.
    // A direction given by the caller decides which copy is kept; without one both stay.
    int const filter = found.GetSize() >= 2 && direction && m_pProfile->IsPeriodic(interval, 0.0);
    for (unsigned long i = 0; i < found.GetSize(); ++i) {
        double const c = found[i].m_sStart.m_dParameters[0];
        if (filter) {
            int const atStart = gkos_Fabs(c - interval.GetMin()) < 1e-12 * (gkos_Fabs(c) + 1.0);
            int const atEnd = gkos_Fabs(c - interval.GetMax()) < 1e-12 * (gkos_Fabs(c) + 1.0);
            if (atStart || atEnd) {
                GkVector3d d[2];
                status = m_pProfile->Evaluate(c, 1, 1, d);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                // At the start the curve leaves along its tangent, at the end it leaves against
                // it. So the start copy goes when the direction opposes the tangent, and the end
                // copy goes when it follows it. Within 1e-6 of square to the tangent neither is
                // dropped.
                double const along = d[1].Dot(*direction);
                if ((atStart && along < -1e-6) || (atEnd && along > 1e-6))
                    continue;
            }
        }
        GkVector2d uv = base;
        if (m_bSwapUV)
            uv.y = c;
        else
            uv.x = c;
        GkVector3d P;
        status = GkBSplineSurface::EvaluatePoint(uv, P);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkSolution solution;
        solution.m_lType = GK_ST_SINGLE_VALUE;
        solution.m_lNumParameters = 2;
        // The distance is measured anew from the caller's point, since the curve solve worked from
        // Q, which has lost the part along the sweep.
        solution.m_sStart.m_dValue = (P - point).Length();
        solution.m_sStart.m_dParameters[0] = uv.x;
        solution.m_sStart.m_dParameters[1] = uv.y;
        solution.m_lNumObjects = 1;
        solution.m_pObjects[0] = const_cast<GkSurfOfExtrusion*>(this);
        solutions.Add(solution);
    }
    return 1000;
}

// Solves in STEP parameters by solving on the net and converting each solution in place. The
// surface itself is altered: its STEP domain becomes the given one and stays so after the call.
long GkSurfOfExtrusion::GlobalPointSolveSTEP(const GkExtent2d& domain, GkSolverOperationType operation,
                                             const GkVector3d& point, double accuracy, const double* distance,
                                             GkSolutionRequestedType requested, GkSolutionArray& solutions)
{
    GK_ASSERT(operation == 0 || operation == 3 || operation == 4 || operation == 5);
    long status = AdjustSTEPUVDomain(domain);
    if (status == 1000)
        status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = GlobalPointSolve(GetNaturalUVDomain(), operation, point, accuracy, distance, requested, solutions);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector2d const size = domain.GetSize();
    // Width for recognising equal parameter pairs, scaled by the domain: for a domain of 1 by 1 it
    // comes to about 3e-4.
    double const e = 9.999999999999999e-05 * (size.x + 1.0 + size.y);
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        GkSolutionEnd& end = solutions[i].m_sStart;
        GkVector2d const nurbs(end.m_dParameters[0], end.m_dParameters[1]);
        GkVector2d stepUV;
        status = ConvertUVFromNURBSToSTEP(nurbs, stepUV);
        if (status == 1000 && m_pProfile->IsAnalytic()) {
            // An analytic profile inverts its own point, brought back to v = 0.
            GkVector3d P;
            status = GkBSplineSurface::EvaluatePoint(nurbs, P);
            // The profile knows nothing of the sweep, so the point is first moved down by v times
            // V. Just the u value is replaced; v from the conversion stands.
            if (status == 1000)
                status = m_pProfile->STEPInversion(P - stepUV.y * m_vExtrusion, stepUV.x);
        }
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // The two copies of a closed profile's seam point go to the two ends
        // of the u range.
        for (unsigned long j = 0; j < i; ++j) {
            GkVector2d const other(solutions[j].m_sStart.m_dParameters[0], solutions[j].m_sStart.m_dParameters[1]);
            if ((other - stepUV).Length() < e) {
                stepUV.x = domain.m_vMax.x;
                break;
            }
        }
        end.m_dParameters[0] = stepUV.x;
        end.m_dParameters[1] = stepUV.y;
    }
    return 1000;
}

long GkSurfOfExtrusion::STEPInversion(const GkExtent2d& domain, const GkVector3d& point, double tolerance,
                                      GkVector2d& uv, GkLocationType& location) const
{
    if (!m_pProfile) {
        GK_REPORT(1006);
        return 1006;
    }
    long status = 1000;
    // For a plane profile square to the sweep, the profile's own STEP solve in its plane is enough
    // and the net is not needed. Other surfaces go through the net's inversion below, followed by
    // the conversion.
    if (m_bPlanar && m_bRightSection) {
        location = 4;
        double t = 0.0;
        GkVector3d Q;
        status = my_axial_split(*this, point, t, Q);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkExtent1d const stepInterval = m_pProfile->GetSTEPInterval();
        GkSolution buffer[16];
        GkSolutionArray found(16, buffer);
        status = m_pProfile->GlobalPointSolveSTEP(stepInterval, 0, Q, tolerance, nullptr, nullptr, 1, found);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // No solution on the profile is answered with 1001 but not reported, as an ordinary
        // outcome of asking about a point.
        if (found.GetSize() == 0)
            return 1001;
        uv.x = found[0].m_sStart.m_dParameters[0];
        // The height comes from the clamped t, so a point beyond the sweep's ends gets the v of
        // the nearer end.
        uv.y = m_STEPDomain.m_vMin.y + t * (m_STEPDomain.m_vMax.y - m_STEPDomain.m_vMin.y);
        // A closed profile meets itself at its two end parameters. When more than one solution
        // came back and the first sits on such an end, the location value changes from 4 to 1; the
        // u returned is still the first solution's.
        if (found.GetSize() > 1 && m_pProfile->IsClosed(stepInterval, tolerance) &&
            (gkos_Fabs(uv.x - stepInterval.GetMin()) < 1e-12 || gkos_Fabs(uv.x - stepInterval.GetMax()) < 1e-12))
            location = 1;
        return 1000;
    }
    status = EnsureNet();
    GkVector2d nurbs;
    if (status == 1000)
        status = GkBSplineSurface::STEPInversion(domain, point, tolerance, nurbs, location);
    if (status == 1000)
        status = ConvertUVFromNURBSToSTEP(nurbs, uv);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

// ---- coincidence, recognition and offsets --------------------------------------------------

long GkSurfOfExtrusion::CoincidenceCheck(const GkSurface& otherSurface, double tolerance, int& coincident, double&,
                                         int& reversed) const
{
    // Compares two right extrusions by their directions and their profiles. The v ranges are not
    // looked at, so the answer concerns the sweeps as if unbounded along the vector. Surfaces it
    // cannot judge give status 1000 with coincident left 0.
    coincident = 0;
    reversed = 0;
    if (otherSurface.GetType() != 15030)
        return 1000;
    GkSurfOfExtrusion const& other = static_cast<GkSurfOfExtrusion const&>(otherSurface);
    if (!m_bRightSection || !other.m_bRightSection || !m_pProfile || !other.m_pProfile)
        return 1000;
    GkContext const* context = GetContext();
    if (!context) {
        GK_REPORT(1006);
        return 1006;
    }
    GkVector3d d1 = m_vExtrusion, d2 = other.m_vExtrusion;
    if (d1.Unitize() != 1000 || d2.Unitize() != 1000)
        return 1000;
    // Opposite sweeps can still cover the same points, so the other direction is turned round and
    // the fact noted. The flag is set before the remaining tests, so it has meaning just when
    // coincident is 1.
    if (d1.Dot(d2) < 0.0) {
        d2 = -1.0 * d2;
        reversed = 1;
    }
    if ((d1 - d2).Length() > 1e-6)
        return 1000;
    double s = 0.0;
    // s is the distance along the unit vector d2 from the other origin to the level of this one.
    // Moving a copy of the other profile by it puts both curves in one plane, so the comparison is
    // not upset by different starting heights.
    long status = gkgu_LineClosestPoint(other.m_vOrigin, d2, m_vOrigin, s);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkCurve* copy = nullptr;
    status = other.m_pProfile->Copy(*context, copy);
    if (status == 1000 && !copy)
        status = 1006;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkObjDelete dropCopy(copy);
    status = copy->Transform(my_translation(s * d2), nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkSolution buffer[4];
    GkSolutionArray found(4, buffer);
    int flag = 0;
    GkExtent1d const copyRange = copy->GetNaturalInterval();
    GkExtent1d const ownRange = m_pProfile->GetNaturalInterval();
    status = copy->GlobalCoincidenceChecker(copyRange, *m_pProfile, ownRange, tolerance, flag, found);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Two profiles that run together give a single common stretch. Several stretches, or a single
    // meeting point, mean that they part somewhere.
    if (found.GetSize() == 1 && found[0].m_lType != GK_ST_SINGLE_VALUE) {
        GkSolution const& r = found[0];
        // The stretch may be reported in either direction, so its ends are sorted before being
        // held against the range.
        auto covers = [](double a, double b, const GkExtent1d& range) {
            double const lo = a < b ? a : b, hi = a < b ? b : a;
            return gkos_Fabs(lo - range.GetMin()) < 1e-12 && gkos_Fabs(hi - range.GetMax()) < 1e-12;
        };
        // It is enough that the stretch spans the whole of one profile: the shorter may lie within
        // the longer. Parameter 0 belongs to the moved copy and parameter 1 to this surface's
        // profile, in the order of the checker's arguments.
        if (covers(r.m_sStart.m_dParameters[0], r.m_sEnd.m_dParameters[0], copyRange) ||
            covers(r.m_sStart.m_dParameters[1], r.m_sEnd.m_dParameters[1], ownRange))
            coincident = 1;
    }
    return 1000;
}

namespace {

// Is each end of the curve found on the target within the tolerance?
long my_ends_on(const GkBSplineCurve& curve, const GkCurve& target, const GkExtent1d& range, double tolerance,
                int& onIt)
{
    // The two ends are tested and nothing between them, so a yes means the curve lies on the
    // target just when the two are already known to run together.
    onIt = 0;
    GkVector3d ends[2];
    long status = curve.GetEnds(ends[0], ends[1], nullptr, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (int i = 0; i < 2; ++i) {
        int found = 0;
        double t = 0.0, d = 0.0;
        status = target.DropPoint(range, ends[i], nullptr, tolerance, nullptr, found, t, d);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // The first end that misses settles the answer as no, with status 1000, because a miss is
        // not an error.
        if (!found || d > tolerance)
            return 1000;
    }
    onIt = 1;
    return 1000;
}

// A plain B-spline copy of a profile in a context.
long my_profile_copy(const GkContext& context, const GkBSplineCurve& profile, GkBSplineCurve*& copy)
{
    GkCurve* made = nullptr;
    long status = profile.Copy(context, made);
    if (status == 1000 && (!made || !made->IsKindOf(14033)))
        status = 1006;
    if (status != 1000) {
        delete made;
        copy = nullptr;
        GK_REPORT(status);
        return status;
    }
    copy = static_cast<GkBSplineCurve*>(made);
    return 1000;
}

} // namespace

// Every extent is measured in multiples of this surface's vector V1 from its
// origin, so the union's STEP v range is simply [bottom, top] and the profile
// keeps its place at v = 0.
long GkSurfOfExtrusion::UnionCoincidenceDomains(GkSurface* otherSurface, int& done)
{
    // Widens two overlaying extrusions to one common range, after which both have equal canonical
    // data and separate copies of one profile. A pair that does not fit returns status 1000 with
    // done 0, before either surface has been touched.
    done = 0;
    if (!otherSurface || otherSurface->GetType() != 15030 || otherSurface == this)
        return 1000;
    GkSurfOfExtrusion& other = *static_cast<GkSurfOfExtrusion*>(otherSurface);
    GkContext const* context = GetContext();
    if (!context || !m_pProfile || !other.m_pProfile) {
        GK_REPORT(1006);
        return 1006;
    }
    GkExtent1d const ownRange = m_pProfile->GetNaturalInterval();
    GkExtent1d const otherRange = other.m_pProfile->GetNaturalInterval();
    // The tolerance grows with the profiles' lengths: lengths of 9 and 10 give 1e-6 * 20 = 2e-5.
    double const e =
        1e-6 * (1.0 + m_pProfile->ApproximateLength(ownRange, 50) + other.m_pProfile->ApproximateLength(otherRange, 50));
    GkVector3d d1 = m_vExtrusion, d2 = other.m_vExtrusion;
    if (d1.Unitize() != 1000 || d2.Unitize() != 1000)
        return 1000;
    int reversedDirections = 0;
    if (d1.Dot(d2) < 0.0) {
        d2 = -1.0 * d2;
        reversedDirections = 1;
    }
    // For unit vectors the length of the difference is close to the angle in radians, so
    // directions may differ by about 1e-6.
    if ((d1 - d2).Length() > 1e-6)
        return 1000;
    // The other surface's end levels are turned into points, as its heights count multiples of a
    // different vector and cannot be compared with this one's directly.
    GkVector3d const B2 = other.m_vOrigin + other.m_STEPDomain.m_vMin.y * other.m_vExtrusion;
    GkVector3d const T2 = other.m_vOrigin + other.m_STEPDomain.m_vMax.y * other.m_vExtrusion;
    double tB = 0.0, tT = 0.0, r = 0.0;
    long status = gkgu_LineClosestPoint(m_vOrigin, m_vExtrusion, B2, tB);
    if (status == 1000)
        status = gkgu_LineClosestPoint(m_vOrigin, m_vExtrusion, T2, tT);
    // r is measured along the unit vector d2, unlike tB and tT, which count multiples of V1. It is
    // used with d2 below for that reason.
    if (status == 1000)
        status = gkgu_LineClosestPoint(other.m_vOrigin, d2, m_vOrigin, r);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Both of the other's ends are tried against both limits, since opposite sweeps exchange
    // bottom and top. With V1 = (0, 0, 2), own range [0, 1] and the other reaching from z = 1 to z
    // = 6, tB = 0.5 and tT = 3 give the union [0, 3].
    double bottom = m_STEPDomain.m_vMin.y, top = m_STEPDomain.m_vMax.y;
    bottom = tB < bottom ? tB : bottom;
    bottom = tT < bottom ? tT : bottom;
    top = tB > top ? tB : top;
    top = tT > top ? tT : top;

    // The other profile brought into this profile's plane.
    GkBSplineCurve* moved = nullptr;
    status = my_profile_copy(*context, *other.m_pProfile, moved);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkObjDelete dropMoved(moved);
    status = moved->Transform(my_translation(r * d2), nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    int contains = 0;
    // When both ends of the other profile lie on this one, this one is the larger and is kept.
    // Otherwise the other is adopted; the two are not joined into a longer curve.
    status = my_ends_on(*moved, *m_pProfile, ownRange, e, contains);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkBSplineCurve* profile = m_pProfile;
    GkVector3d origin = m_vOrigin;
    GkExtent1d uRange(m_STEPDomain.m_vMin.x, m_STEPDomain.m_vMax.x);
    int adopted = 0;
    if (!contains) {
        // The other profile is the larger one: this surface takes it over,
        // turned round when the sweeps run opposite ways.
        if (reversedDirections) {
            GkExtent1d reversed;
            status = moved->ReverseParameterization(moved->GetNaturalInterval(), reversed);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            // Turning the curve round may change its parameter range, so the u range is read from
            // the turned curve and not from the other surface's domain.
            uRange = moved->GetSTEPInterval();
        } else {
            uRange = GkExtent1d(other.m_STEPDomain.m_vMin.x, other.m_STEPDomain.m_vMax.x);
        }
        profile = moved;
        origin = other.m_vOrigin + r * d2;
        adopted = 1;
    }
    // Both surfaces are about to change.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    other.Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // The second surface's copy is made before either old profile is deleted, so a failed copy
    // leaves both surfaces holding the profiles they had.
    GkBSplineCurve* shared = nullptr;
    status = my_profile_copy(*context, *profile, shared);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (adopted) {
        // The deleter has to let go of the curve before the surface takes it, or the curve would
        // be deleted at the end of this method while m_pProfile still pointed to it.
        dropMoved.Clear();
        delete m_pProfile;
        m_pProfile = moved;
    }
    delete other.m_pProfile;
    other.m_pProfile = shared;
    m_vOrigin = origin;
    m_STEPDomain = GkExtent2d(GkVector2d(uRange.GetMin(), bottom), GkVector2d(uRange.GetMax(), top));
    // The other surface takes over this one's data, flags included, so that the two MakeNurb calls
    // work from the same input and produce nets that run the same way.
    other.m_vOrigin = m_vOrigin;
    other.m_vExtrusion = m_vExtrusion;
    other.m_STEPDomain = m_STEPDomain;
    other.m_bSwapUV = m_bSwapUV;
    other.m_bPlanar = m_bPlanar;
    other.m_bRightSection = m_bRightSection;
    status = MakeNurb();
    if (status == 1000)
        status = other.MakeNurb();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    done = 1;
    return 1000;
}

// Looks for a right extrusion in a plain net and, if it finds one, builds the surface with a copy
// of that net. The return is 1 for found and 0 for not found or failed, not a status code. On 1
// the caller owns result.
long GkSurfOfExtrusion::IsNurbSurfaceSurfOfExtrusion(const GkContext& context, const GkBSplineSurface* surface,
                                                     GkSurfOfExtrusion*& result, double factor)
{
    if (!surface || !surface->GetQdNurbPointer())
        return 0;
    unsigned long const du = surface->GetDegree(0), dv = surface->GetDegree(1);
    unsigned long const nu = surface->GetNumberControlPoints(0), nv = surface->GetNumberControlPoints(1);
    if (du != 1 && dv != 1)
        return 0;
    // The straight direction must be a single span, hence two points. The test applies to either
    // direction of degree 1, so a net of degree 1 both ways with three points in one of them is
    // turned away too.
    if ((du == 1 && nu > 2) || (dv == 1 && nv > 2))
        return 0;
    // When both directions have degree 1, u is taken as the straight one. The value also becomes
    // the swap flag of the result, since an unswapped surface has its sweep along v.
    int const straightU = du == 1 ? 1 : 0;
    GkExtent2d const N = surface->GetNaturalUVDomain();
    // The corner across the straight direction from A, so that B - A is the supposed sweep vector.
    GkVector2d const far = straightU ? N.Evaluate(1.0, 0.0) : N.Evaluate(0.0, 1.0);
    GkVector3d A, B, top;
    long status = surface->EvaluatePoint(N.m_vMin, A);
    if (status == 1000)
        status = surface->EvaluatePoint(N.m_vMax, top);
    if (status == 1000)
        status = surface->EvaluatePoint(far, B);
    if (status != 1000) {
        GK_REPORT(status);
        return 0;
    }
    // The tolerance follows the size of the corners: with largest coordinates 10 and 20 and factor
    // 1 it is 31 * 1e-10 = 3.1e-9.
    double const tol = (A.GetMaxDimension() + 1.0 + top.GetMaxDimension()) * (factor * 100.0 * 1e-12);
    GkVector3d D = B - A;
    GkSurfParamType const iso = straightU ? 0 : 1;
    double const start = straightU ? N.m_vMin.x : N.m_vMin.y;
    double const end = straightU ? N.m_vMax.x : N.m_vMax.y;
    GkBSplineCurve* c0 = nullptr;
    GkBSplineCurve* c1 = nullptr;
    status = surface->CreateIsoParametricCurve(context, iso, start, 0.0, c0, nullptr);
    if (status == 1000)
        status = surface->CreateIsoParametricCurve(context, iso, end, 0.0, c1, nullptr);
    if (status == 1000 && (!c0 || !c1))
        status = 1006;
    // Both curves are under deleters before the status is looked at, so a first curve made before
    // the second one failed is freed as well.
    GkObjDelete dropC0(c0), dropC1(c1);
    if (status != 1000) {
        GK_REPORT(status);
        return 0;
    }
    GkTA<GkVector3d> p0(context), p1(context);
    GkExtent1d const range = c0->GetNaturalInterval();
    status = c0->GetPolygon(range, p0);
    if (status == 1000)
        status = c1->GetPolygon(range, p1);
    if (status != 1000) {
        GK_REPORT(status);
        return 0;
    }
    if (p0.GetSize() != p1.GetSize())
        return 0;
    // The heart of the test: the surface is a sweep when each control point of one edge curve is
    // its partner on the other moved by the same vector D.
    for (unsigned long i = 0; i < p0.GetSize(); ++i)
        if ((p1[i] - p0[i] - D).Length() > tol)
            return 0;
    double const L = D.Length();
    if (L < 1e-12)
        return 0;
    // The vector is made a unit one and its length goes into the STEP v range [0, L], so v is a
    // true length here. A net whose edges lie 5 apart gets v from 0 to 5, whatever its own knots
    // are.
    D = (1.0 / L) * D;
    int onPlane = 0;
    double deviation = 0.0;
    status = c0->IsOnPlane(A, D, tol, onPlane, deviation);
    if (status != 1000) {
        GK_REPORT(status);
        return 0;
    }
    // An oblique sweep passes the translation test and is turned away here; the surface handed out
    // is thus a right section by construction.
    if (!onPlane)
        return 0;
    GkExtent2d const step(GkVector2d(range.GetMin(), 0.0), GkVector2d(range.GetMax(), L));
    // c0 becomes the new surface's profile and is freed by its destructor, so the deleter gives it
    // up first. c1 was needed just for the comparison and goes with its deleter.
    dropC0.Clear();
    result = new (context) GkSurfOfExtrusion(c0, A, D, step, straightU);
    if (!result) {
        delete c0;
        GK_REPORT(1006);
        return 0;
    }
    // The surface is nobody's until handed out: a heap that gives out on the
    // way takes it back.
    try {
        // The given net is copied as it is instead of being rebuilt by MakeNurb, so parameters on
        // the original surface stay valid on the result. Its straight range may then differ from
        // [0, L], which the normalised conversions allow for.
        void* record = my_allocate_and_copy_nurb_surface(static_cast<qd_surface const*>(surface->GetQdNurbPointer()),
                                                         result->GetMemPool());
        if (!record) {
            delete result;
            result = nullptr;
            GK_REPORT(1006);
            return 0;
        }
        result->SetQdNurbPointer(record, 1);
        const_cast<GkBSplineSurface*>(surface)->Notify(GK_NOTIFY_COPY, result, nullptr);
    } catch (...) {
        delete result;
        result = nullptr;
        throw;
    }
    return 1;
}

// Offsets a right extrusion by offsetting its profile in its plane and sweeping the results along
// the same vector. The outcome may be several surfaces, one for each offset curve, each running
// the same way and over the same straight range as this surface's net.
long GkSurfOfExtrusion::CreateOffsetSurface(const GkContext& context, double distance, double tolerance,
                                            GkTA<GkSurface*>& results) const
{
    results.ReSet();
    if (!m_pProfile) {
        GK_REPORT(1006);
        return 1006;
    }
    long status = 1000;
    if (!m_bRightSection) {
        // Offsetting the profile in its plane is exact only for a right
        // section; other extrusions get the general offset surface.
        GkSurface* copy = nullptr;
        status = Copy(context, copy);
        if (status == 1000 && !copy)
            status = 1006;
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // The offset surface works on its own copy, which is then tied to it as owner, so this
        // surface stays out of their lifetimes.
        GkOffsetSurface* offset = new (context) GkOffsetSurface(distance, *copy, 1);
        if (!offset) {
            delete copy;
            GK_REPORT(1006);
            return 1006;
        }
        copy->SetOwner(offset);
        results.Add(offset);
        return 1000;
    }
    GkBSplineCurve* copy = nullptr;
    status = my_profile_copy(context, *m_pProfile, copy);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkTA<GkCurve*> segments(context);
    segments.Add(copy);
    int const closed = copy->IsClosed(copy->GetNaturalInterval(), 0.0);
    GkCompositeCurve* composite = new (context) GkCompositeCurve(3, segments, closed, nullptr, nullptr);
    // Until the composite exists the copied profile belongs to this method and is deleted by hand;
    // afterwards the composite, with its deleter, answers for it.
    if (!composite) {
        delete copy;
        GK_REPORT(1006);
        return 1006;
    }
    GkObjDelete dropComposite(composite);
    // The curve offsetter takes a positive distance and a side given by the normal. Swapping the
    // net turns the surface normal round, and so does a negative distance, so one of the two gives
    // -1 and both together cancel to 1.
    double const s = ((m_bSwapUV ? 1 : 0) != (distance < 0.0 ? 1 : 0)) ? -1.0 : 1.0;
    GkVector3d const normal = s * m_vExtrusion;
    GkTA<GkBSplineCurve*> offsets(context);
    // The offset is computed to a tenth of the tolerance and knots are removed below to a
    // hundredth, so the two errors together stay well within what the caller allowed.
    status = composite->CreateTrimmedOffsets(context, tolerance / 10.0, normal, GK_OFFSET_CORNER_ROUND,
                                             GK_OFFSET_DIRECTION_POSITIVE, 1, gkos_Fabs(distance), offsets);
    // The offset curves are just the material for the sweeps. This local deleter frees them on
    // each return, after a failed offset call as after a successful one, and the list it refers to
    // is declared before it and so outlives it.
    struct DropAll {
        GkTA<GkBSplineCurve*>& list;
        ~DropAll()
        {
            for (unsigned long i = 0; i < list.GetSize(); ++i)
                delete list[i];
        }
    } dropOffsets{offsets};
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const vmin = m_STEPDomain.m_vMin.y, vmax = m_STEPDomain.m_vMax.y;
    GkExtent1d const straight = GetLinearParamExtent(nullptr);
    for (unsigned long i = 0; i < offsets.GetSize(); ++i) {
        GkBSplineCurve* curve = offsets[i];
        status = curve->RemoveExtraKnots(tolerance / 100.0);
        // The offsets lie at v = 0 like the profile, so they are moved to the bottom level before
        // the sweep, whose vector covers the full height from vmin to vmax.
        if (status == 1000 && vmin != 0.0)
            status = curve->Transform(my_translation(vmin * m_vExtrusion), nullptr);
        GkBSplineSurface* swept = nullptr;
        if (status == 1000)
            status = GkBSplineSurface::CreateLinearSweep(context, *curve, (vmax - vmin) * m_vExtrusion, swept);
        if (status == 1000 && !swept)
            status = 1006;
        if (status != 1000) {
            delete swept;
            GK_REPORT(status);
            return status;
        }
        // Which of the swept net's directions runs along the sweep is read
        // off the net itself.
        GkExtent2d const sweptDomain = swept->GetNaturalUVDomain();
        GkVector3d c00, c10;
        status = swept->EvaluatePoint(sweptDomain.m_vMin, c00);
        if (status == 1000)
            status = swept->EvaluatePoint(GkVector2d(sweptDomain.m_vMax.x, sweptDomain.m_vMin.y), c10);
        if (status != 1000) {
            delete swept;
            GK_REPORT(status);
            return status;
        }
        GkVector3d const sweep = (vmax - vmin) * m_vExtrusion;
        // If the step from the first corner along u equals the sweep vector, u is the straight
        // direction. The allowance grows with the coordinates and the sweep's length, to absorb
        // rounding.
        int const alongU = (c10 - c00 - sweep).Length() <= 1e-9 * (1.0 + sweep.Length() + c00.GetMaxDimension());
        if (alongU)
            swept->Reparameterize(GkExtent2d(GkVector2d(straight.GetMin(), sweptDomain.m_vMin.y),
                                             GkVector2d(straight.GetMax(), sweptDomain.m_vMax.y)));
        else
            swept->Reparameterize(GkExtent2d(GkVector2d(sweptDomain.m_vMin.x, straight.GetMin()),
                                             GkVector2d(sweptDomain.m_vMax.x, straight.GetMax())));
        // This surface's net runs along the sweep in v (u when swapped).
        if ((alongU ? 1 : 0) != (m_bSwapUV ? 1 : 0)) {
            status = swept->SwapUV();
            if (status != 1000) {
                delete swept;
                GK_REPORT(status);
                return status;
            }
        }
        results.Add(swept);
    }
    return 1000;
}

// ---- closed-form intersections --------------------------------------------------------------

long GkSurfOfExtrusion::GlobalSurfaceIntersect(const GkContext& context, const GkExtent2d& uvBox,
                                               const GkSurface& other, const GkExtent2d& otherBox,
                                               const int* useEdges, const double* tolerance, const double* angle,
                                               GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
                                               GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes,
                                               GkTA<double>* curveValues) const
{
    // fallback is cleared by a closed-form method that settles the question, even with empty
    // lists, which then mean that the surfaces do not meet. When it stays 1, or the other
    // surface's type has no such method, the general intersector is run.
    int fallback = 1;
    long status = 1000;
    long const type = other.GetType();
    int chosen = 1;
    if (type == 15011)
        status = IntersectWithPlane(context, uvBox, static_cast<const GkPlane&>(other), otherBox, useEdges, tolerance,
                                    angle, fallback, curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    else if (type == 15012 || type == 15013)
        status = IntersectWithCylinder(context, uvBox, static_cast<const GkCone&>(other), otherBox, useEdges,
                                       tolerance, angle, fallback, curves, uvCurves, otherUVCurves, curveTypes,
                                       curveValues);
    else if (type == 15030)
        status = IntersectWithSurfOfExtrusion(context, uvBox, static_cast<const GkSurfOfExtrusion&>(other), otherBox,
                                              useEdges, tolerance, angle, fallback, curves, uvCurves, otherUVCurves,
                                              curveTypes, curveValues);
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

long GkSurfOfExtrusion::IntersectWithPlane(const GkContext& context, const GkExtent2d&, const GkPlane& plane,
                                           const GkExtent2d&, const int*, const double* tolerance, const double*,
                                           int& fallback, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
                                           GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes,
                                           GkTA<double>* curveValues) const
{
    // Three cases by the angle between sweep and plane normal: parallel gives a moved profile,
    // perpendicular gives rulings, and anything between goes to the fallback. The parameter boxes
    // are not used; the curves span the whole surface.
    fallback = 0;
    my_EmptyLists(curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    if (!curves) {
        GK_REPORT(1001);
        return 1001;
    }
    if (!m_pProfile) {
        GK_REPORT(1006);
        return 1006;
    }
    double const tol = tolerance ? *tolerance : 1e-6;
    GkAxis2Placement const& frame = *plane.GetPosition();
    GkVector3d const O = frame.GetOrigin();
    GkVector3d const n = frame.GetZAxis();
    GkVector3d const& V = m_vExtrusion;
    double const vmin = m_STEPDomain.m_vMin.y, vmax = m_STEPDomain.m_vMax.y;
    long status = 1000;
    if (my_parallel(V, n) && !m_bRightSection) {
        // The moved profile is the section only when the profile is one.
        fallback = 1;
        return 1000;
    }
    if (my_parallel(V, n)) {
        // The plane cuts the sweep across: the profile moved to the plane's level.
        double const v2 = V.LengthSquared();
        // The plane's level in multiples of V: for V = (0, 0, 2), the origin at zero and a plane
        // at z = 5, v = 10 / 4 = 2.5.
        double v = (O - m_vOrigin).Dot(V) / v2;
        // The tolerance is a length, v counts multiples of V.
        double const length = gkos_Sqrt(v2);
        // A level within the tolerance of an end is snapped onto it, so a plane touching the end
        // still yields its curve and rounding cannot drop it. Beyond that the result is empty,
        // with fallback 0: no intersection.
        if (gkos_Fabs(v - vmin) * length < tol)
            v = vmin;
        else if (gkos_Fabs(v - vmax) * length < tol)
            v = vmax;
        else if (v < vmin || v > vmax)
            return 1000;
        GkBSplineCurve* moved = nullptr;
        status = my_moved_copy(context, *m_pProfile, v * V, moved);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        curves->Add(moved);
    } else if (my_perpendicular(V, n)) {
        // The plane runs along the sweep: one ruling per crossing of the profile.
        GkSolution buffer[16];
        GkSolutionArray found(16, buffer);
        // The plane is passed as normal and offset, so that n.Dot(X) + offset is 0 for its points.
        double const offset = -O.Dot(n);
        status = m_pProfile->GlobalPropertyAnalysis(m_pProfile->GetNaturalInterval(), GK_CURVE_PROPERTY_PLANE_CROSSING,
                                                    &offset, &n, 1e-5, found);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < found.GetSize(); ++i) {
            // A stretch instead of a single crossing means that part of the profile runs inside
            // the plane, where the common part is no set of rulings. Curves already appended are
            // deleted first, so the general method begins with nothing left over.
            if (found[i].m_lType != GK_ST_SINGLE_VALUE) {
                my_DeleteCurves(curves);
                fallback = 1;
                return 1000;
            }
            GkVector3d P;
            status = m_pProfile->EvaluatePoint(found[i].m_sStart.m_dParameters[0], P);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            // The profile sits at v = 0, which the v range need not hold:
            // the ruling is made through the crossing's point at vmin.
            GkBSplineCurve* ruling = nullptr;
            if (CreateDirectrixFromPoint(context, P + vmin * V, 1e-6, ruling) == 1000 && ruling)
                curves->Add(ruling);
        }
    } else {
        fallback = 1;
        return 1000;
    }
    // One call covers all the curves, as they share the type value 1. The methods for two sweeps
    // and for cylinders go curve by curve because their types differ.
    my_FillEntries(curves->GetSize(), uvCurves, otherUVCurves, curveTypes, curveValues, 1, 0.0);
    return 1000;
}

namespace {

// The common part of this surface's axis segment (its STEP v range along V1
// from its origin) and the other's segment A2-B2 along D2, as 0, 1 or 2
// points of this surface's axis line, lower level first. Directions not
// parallel within 1e-6 degrees set the fallback flag.
long my_intersect_axis_segments(const GkSurfOfExtrusion& surface, const GkVector3d& D2, const GkVector3d& A2,
                                const GkVector3d& B2, double tol, int& fallback, unsigned long& count,
                                GkVector3d* points)
{
    count = 0;
    GkVector3d const O1 = surface.GetOrigin(), E1 = surface.GetExtrusionVector();
    // Just the directions are compared. The distance between the two axes plays no part, since
    // sections of any shape may meet although their axes lie apart.
    if (!my_parallel(E1, D2)) {
        fallback = 1;
        return 1000;
    }
    fallback = 0;
    double tA = 0.0, tB = 0.0;
    long status = gkgu_LineClosestPoint(O1, E1, A2, tA);
    if (status == 1000)
        status = gkgu_LineClosestPoint(O1, E1, B2, tB);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkExtent2d const step = surface.GetSTEPUVDomain();
    // Sorted, because the other axis may run against this one. With E1 = (0, 0, 2), own range [0,
    // 3] and the other from z = 4 to z = 10, the levels are 2 and 5 and the common part is [2, 3].
    double const lo2 = tA < tB ? tA : tB, hi2 = tA < tB ? tB : tA;
    double const lo = step.m_vMin.y > lo2 ? step.m_vMin.y : lo2;
    double const hi = step.m_vMax.y < hi2 ? step.m_vMax.y : hi2;
    double const length = E1.Length();
    // Levels are turned into lengths before being held against the tolerance. Segments that miss
    // each other by more have no common part and leave count at 0.
    if ((lo - hi) * length > tol)
        return 1000;
    points[0] = O1 + lo * E1;
    count = 1;
    // A common part no longer than the tolerance counts as one level, where the two sweeps just
    // touch end to end; otherwise the second point marks its upper end.
    if ((hi - lo) * length > tol) {
        points[1] = O1 + hi * E1;
        count = 2;
    }
    return 1000;
}

// The curves of two generators at one level: a ruling (or a point) through
// every crossing, and the bounds of the band over every common stretch.
long my_intersect_extrusion_generators(const GkContext& context, const GkBSplineCurve& G1, const GkCurve& G2,
                                       double tol, GkTA<GkCurve*>& curves, GkTA<GkTsectCurveType>& types,
                                       unsigned long n, const GkVector3d& g)
{
    // Both curves must have been moved to the same level beforehand, because their meeting in
    // space stands for the meeting of the two sweeps. Here n is the number of common levels and g
    // the vector from the lower to the upper.
    GkSolutionArray found;
    long status = G1.GlobalCurveIntersect(G1.GetNaturalInterval(), G2, G2.GetNaturalInterval(), tol, found);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Each crossing of the sections is carried along g. With one level g is zero and a line would
    // have no length, so a degenerate curve at the point is made.
    auto line = [&](const GkVector3d& p, GkTsectCurveType type) -> long {
        GkBSplineCurve* made = nullptr;
        long s = n == 1 ? GkBSplineCurve::CreateDegenerateCurve(context, 3, p, made)
                        : GkBSplineCurve::CreateLineSegment(context, 3, p, p + g, made, 1);
        if (s == 1000 && !made)
            s = 1006;
        if (s != 1000) {
            delete made;
            GK_REPORT(s);
            return s;
        }
        curves.Add(made);
        types.Add(type);
        return 1000;
    };
    // Copies G1, moves it by the given vector and cuts it to the common stretch. The limits are
    // sorted because the stretch may have been reported backwards.
    auto stretch = [&](double t0, double t1, const GkVector3d& by, GkTsectCurveType type) -> long {
        GkBSplineCurve* piece = nullptr;
        long s = my_moved_copy(context, G1, by, piece);
        GkExtent1d range(t0 < t1 ? t0 : t1, t0 < t1 ? t1 : t0);
        if (s == 1000)
            s = piece->Trim(range);
        if (s != 1000) {
            delete piece;
            GK_REPORT(s);
            return s;
        }
        curves.Add(piece);
        types.Add(type);
        return 1000;
    };
    for (unsigned long i = 0; i < found.GetSize(); ++i) {
        GkSolution const& solution = found[i];
        double const t0 = solution.m_sStart.m_dParameters[0];
        GkVector3d p0;
        status = G1.EvaluatePoint(t0, p0);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (solution.m_lType == GK_ST_SINGLE_VALUE) {
            if ((status = line(p0, 1)) != 1000)
                return status;
            continue;
        }
        double const t1 = solution.m_sEnd.m_dParameters[0];
        GkVector3d p1;
        status = G1.EvaluatePoint(t1, p1);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // Over a common stretch the surfaces share a band, described by its four sides: the
        // rulings at both ends here, then the stretch at the lower and at the upper level, each of
        // type 5. With a single level there is just the stretch itself, of type 3.
        if (n == 2) {
            if ((status = line(p0, 5)) != 1000 || (status = line(p1, 5)) != 1000)
                return status;
        }
        if ((status = stretch(t0, t1, GkVector3d(0.0, 0.0, 0.0), n == 2 ? 5 : 3)) != 1000)
            return status;
        if (n == 2 && (status = stretch(t0, t1, g, 5)) != 1000)
            return status;
    }
    return 1000;
}

} // namespace

long GkSurfOfExtrusion::IntersectWithSurfOfExtrusion(const GkContext& context, const GkExtent2d&,
                                                     const GkSurfOfExtrusion& other, const GkExtent2d&, const int*,
                                                     const double* tolerance, const double*, int& fallback,
                                                     GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
                                                     GkTA<GkCurve*>* otherUVCurves,
                                                     GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const
{
    fallback = 0;
    my_EmptyLists(curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    if (!curves) {
        GK_REPORT(1001);
        return 1001;
    }
    // A surface against itself shares all its points, which this method does not describe; the
    // general intersector gets the question.
    if (&other == this) {
        fallback = 1;
        return 1000;
    }
    double const tol = tolerance ? *tolerance : 1e-6;
    GkVector3d const E2 = other.m_vExtrusion;
    // The ends of the other sweep's axis as points in space, so that its range can be read in
    // terms of this surface's vector.
    GkVector3d const A2 = other.m_vOrigin + other.m_STEPDomain.m_vMin.y * E2;
    GkVector3d const B2 = other.m_vOrigin + other.m_STEPDomain.m_vMax.y * E2;
    unsigned long count = 0;
    GkVector3d ends[2];
    long status = my_intersect_axis_segments(*this, E2, A2, B2, tol, fallback, count, ends);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (fallback || count == 0)
        return 1000;
    // Levels in multiples of each vector.
    double const h1 = (ends[0] - m_vOrigin).Dot(m_vExtrusion) / m_vExtrusion.LengthSquared();
    double const h2 = (ends[0] - other.m_vOrigin).Dot(E2) / E2.LengthSquared();
    GkBSplineCurve* G1 = nullptr;
    GkBSplineCurve* G2 = nullptr;
    status = CreateGeneratorFromDistance(context, h1, G1);
    if (status == 1000)
        status = other.CreateGeneratorFromDistance(context, h2, G2);
    // The deleters are set up before the status test, so that the first generator is freed when
    // making the second one fails.
    GkObjDelete drop1(G1), drop2(G2);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const g = count == 2 ? ends[1] - ends[0] : GkVector3d(0.0, 0.0, 0.0);
    // The types are gathered in a local list, as the caller's curveTypes may be null, and passed
    // on afterwards.
    GkTA<GkTsectCurveType> types(context);
    status = my_intersect_extrusion_generators(context, *G1, *G2, tol, *curves, types, count, g);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < curves->GetSize(); ++i)
        my_FillEntries(1, uvCurves, otherUVCurves, curveTypes, curveValues, types[i], 0.0);
    return 1000;
}

long GkSurfOfExtrusion::IntersectWithCylinder(const GkContext& context, const GkExtent2d&, const GkCone& cylinder,
                                              const GkExtent2d&, const int*, const double* tolerance, const double*,
                                              int& fallback, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
                                              GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes,
                                              GkTA<double>* curveValues) const
{
    fallback = 0;
    my_EmptyLists(curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    if (!curves) {
        GK_REPORT(1001);
        return 1001;
    }
    double const r0 = cylinder.GetBotRadius(), r1 = cylinder.GetTopRadius();
    // Cones come through the same class, so the radii are compared first, relative to the larger
    // one. Those with a real taper have no constant section and go to the fallback.
    double const larger = gkos_Fabs(r0) > gkos_Fabs(r1) ? gkos_Fabs(r0) : gkos_Fabs(r1);
    if (gkos_Fabs(r0 - r1) > 1e-12 * larger) {
        fallback = 1;
        return 1000;
    }
    double const tol = tolerance ? *tolerance : 1e-6;
    GkAxis2Placement const& frame = *cylinder.GetPosition();
    GkVector3d const Z2 = frame.GetZAxis();
    GkExtent2d const step2 = cylinder.GetSTEPUVDomain();
    // The cylinder's v range is counted along its frame's Z axis, which gives the two ends of its
    // axis segment just as A2 and B2 in the method for two sweeps.
    GkVector3d const A2 = frame.GetOrigin() + step2.m_vMin.y * Z2;
    GkVector3d const B2 = frame.GetOrigin() + step2.m_vMax.y * Z2;
    unsigned long count = 0;
    GkVector3d ends[2];
    long status = my_intersect_axis_segments(*this, Z2, A2, B2, tol, fallback, count, ends);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (fallback || count == 0)
        return 1000;
    // One level is enough here, as the cylinder finds its own section from the point ends[0]. That
    // point lies on this surface's axis line, not on the cylinder's, so it serves to give the
    // height.
    double const h1 = (ends[0] - m_vOrigin).Dot(m_vExtrusion) / m_vExtrusion.LengthSquared();
    GkBSplineCurve* G1 = nullptr;
    GkBSplineCurve* G2 = nullptr;
    status = CreateGeneratorFromDistance(context, h1, G1);
    if (status == 1000)
        status = cylinder.CreateDirectrixFromPoint(context, ends[0], tol, G2);
    if (status == 1000 && !G2)
        status = 1006;
    GkObjDelete drop1(G1), drop2(G2);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const g = count == 2 ? ends[1] - ends[0] : GkVector3d(0.0, 0.0, 0.0);
    GkTA<GkTsectCurveType> types(context);
    status = my_intersect_extrusion_generators(context, *G1, *G2, tol, *curves, types, count, g);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Entries are added one curve at a time, so that each keeps the type found for it: a crossing,
    // a single-level stretch or a side of a shared band.
    for (unsigned long i = 0; i < curves->GetSize(); ++i)
        my_FillEntries(1, uvCurves, otherUVCurves, curveTypes, curveValues, types[i], 0.0);
    return 1000;
}
