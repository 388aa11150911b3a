/*
 * Models a cylinder as a cone whose two radii are equal, so that most of the geometry and the
 * NURBS net come from GkCone. The methods here add what a cylinder needs for itself: comparing two
 * cylinders, joining their ranges, turning one about its axis and recognising one in a rational
 * net. New cylinders are built from a placement and a radius, and their net is either made by
 * MakeNurb, deferred, or copied from the surface they were found in. Status methods return 1000 on
 * success, whereas the recogniser returns 1 or 0. Angles are in degrees, and heights run along the
 * placement's Z axis.
 */
#include "GkCylinder.h"

#include "GkBSplineCurve.h"
#include "GkConeNetInternal.h"
#include "GkContext.h"
#include "my_nurbs_srf.h"
#include "GkObjDelete.h"
#include "GkPeriodicExtent1d.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"
#include "gkos_error.h"
#include "gkos_errorInternal.h"

#include <cstdio>

// The radius is passed twice, as both radii of the cone, which makes the wall parallel to the
// axis.
GkCylinder::GkCylinder(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis, double radius,
                       double startAngle, double endAngle, double height, int swapUV, int insideOut,
                       int makeNurbsFromGenerator)
    : GkCone(origin, xAxis, yAxis, radius, radius, startAngle, endAngle, height, swapUV, insideOut,
             makeNurbsFromGenerator)
{
}

// Takes neither angles nor height. CreateCanonical builds through this one, and a caller that
// needs a particular range sets it afterwards, as RotationAboutAxisZ does with AdjustSTEPUVDomain.
GkCylinder::GkCylinder(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis, double radius,
                       int swapUV, int insideOut)
    : GkCone(origin, xAxis, yAxis, radius, 0.0, swapUV, insideOut)
{
}

GkCylinder::GkCylinder(const GkCylinder& other) : GkCone(other) {}

GkCylinder::~GkCylinder() {}

long GkCylinder::GetType() const
{
    return 15013;
}

// Ids other than the cylinder's own go up to GkCone, so a cylinder also answers to whatever its
// base answers to. GetType, by contrast, gives one exact id.
int GkCylinder::IsKindOf(long id) const
{
    return id == 15013 ? 1 : GkCone::IsKindOf(id);
}

void GkCylinder::Dump() const
{
    // A fixed-point print of a huge radius can run to some 300 digits; snprintf cuts the text to
    // 255 characters and a terminator instead of overrunning the buffer.
    char text[256];
    snprintf(text, sizeof text, "\nGkCylinder = , Radius = %16.16lf, Swap UV = %1d, lfTransform - \n", GetRadius(),
             m_bSwapUV);
    gkos_WriteBuffer(text);
    GkCone::Dump();
}

int GkCylinder::IsCylinder() const
{
    return 1;
}

long GkCylinder::GetCanonical(GkAxis2Placement& placement, double& radius) const
{
    placement = m_Placement;
    radius = GetRadius();
    return 1000;
}

// Decides whether the other cylinder lies on this one and whether its normal side is opposite. A
// negative answer is still status 1000 with coincident at 0; other codes mean that a geometric
// helper failed. The distance is written once type and radius have matched, and reversed once both
// axis ends have, so neither means anything after an earlier return.
long GkCylinder::CoincidenceCheck(const GkSurface& otherSurface, double tolerance, int& coincident, double& distance,
                                  int& reversed) const
{
    coincident = 0;
    if (otherSurface.GetType() != 15013)
        return 1000;
    GkCylinder const& other = static_cast<const GkCylinder&>(otherSurface);
    if (gkos_Fabs(GetRadius() - other.GetRadius()) > tolerance)
        return 1000;
    GkVector3d const c = m_Placement.GetOrigin(), xAxis = m_Placement.GetXAxis();
    GkVector3d zAxis = m_Placement.GetZAxis();
    GkAxis2Placement const& frame = *other.GetPosition();
    GkVector3d const zOther = frame.GetZAxis(), xOther = frame.GetXAxis();
    // The other's ends are those of its STEP height range.
    GkExtent2d const otherDomain = other.GetSTEPUVDomain();
    GkVector3d const bottom = frame.GetOrigin() + otherDomain.m_vMin.y * zOther;
    GkVector3d const top = frame.GetOrigin() + otherDomain.m_vMax.y * zOther;
    // Two points fix a line, so it is enough to measure both ends of the other's axis against this
    // axis. With a tolerance of 0.01 and ends 0.004 and 0.02 away, distance becomes 0.02 and the
    // cylinders do not coincide.
    double d0 = 0.0;
    long status = gkgu_LinePointDistance(c, zAxis, bottom, d0);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    distance = d0;
    if (d0 > tolerance)
        return 1000;
    double d1 = 0.0;
    status = gkgu_LinePointDistance(c, zAxis, top, d1);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    distance = d0 > d1 ? d0 : d1;
    if (d1 > tolerance)
        return 1000;
    // Three things can turn the side round: opposed axes, this surface being inside out, and the
    // other being inside out. Two of them together cancel, hence the toggling.
    reversed = zAxis.Dot(zOther) < 0.0 ? 1 : 0;
    if (m_bInsideOut) {
        // The axis itself is turned as well, because the angle between the X axes is measured
        // about it further down.
        zAxis = -1.0 * zAxis;
        reversed = !reversed;
    }
    if (other.GetInsideOut())
        reversed = !reversed;
    if ((xAxis - xOther).Length() <= 1e-6) {
        coincident = 1;
        return 1000;
    }
    double s0 = GetStartAngleDeg(), e0 = GetEndAngleDeg();
    double s1 = other.GetStartAngleDeg(), e1 = other.GetEndAngleDeg();
    double const span0 = e0 - s0, span1 = e1 - s1;
    double phi = 0.0;
    status = zAxis.CCWAngleBetween(xAxis, xOther, phi);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // CCWAngleBetween gives radians, while the angle ranges are in degrees.
    phi *= 180.0 / 3.141592653589793;
    double const shift = reversed ? -phi : phi;
    // Brings the other's range into this cylinder's angles. With both facing the same way and the
    // other's X axis 30 degrees ahead, its range 10 to 100 becomes 40 to 130.
    double ends[2] = {s1 + shift, e1 + shift};
    // The comparisons are strict so that an end at exactly 360 stays there; folding it to 0 would
    // collapse a whole turn of 0 to 360 into nothing.
    for (double& a : ends) {
        if (a > 360.0)
            a -= 360.0;
        if (a < 0.0)
            a += 360.0;
    }
    s1 = ends[0];
    e1 = ends[1];
    if (reversed) {
        double const swap = s1;
        s1 = e1;
        e1 = swap;
    }
    // The ranges must be periodic, since folding can put an end below its start: 300 to 350
    // shifted by 30 becomes 330 to 20.
    GkPeriodicExtent1d const i0(s0, e0, 360.0), i1(s1, e1, 360.0);
    if (i0.AreDisjoint(i1))
        return 1000;
    // Overlap alone is not enough: the narrower range has to lie within the wider one. The spans
    // were taken before the shift, as folded ends no longer give a usable difference.
    if (span0 >= span1) {
        if (i0.ContainsValue(s1) && i0.ContainsValue(e1) && s1 <= e1)
            coincident = 1;
    } else if (i1.ContainsValue(s0) && i1.ContainsValue(e0)) {
        // Both ends can lie in the other's range while the middle does not. If the other runs from
        // 260 through 0 to 100 and this one from 90 to 270, the ends are inside, but 100 to 260 is
        // uncovered, so the answer is 0.
        coincident = (s0 < s1 && e0 > e1) ? 0 : 1;
    }
    (void)e0;
    return 1000;
}

long GkCylinder::Copy(const GkContext& context, GkSurface*& copy) const
{
    // The copy is allocated in the context passed in, which need not be the one this cylinder
    // belongs to.
    copy = new (context) GkCylinder(*this);
    if (!copy) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

// Moves the net and the canonical description out of a temporary cylinder. What is owned through a
// pointer is exchanged, so that it keeps a single owner and the old data goes away with the
// temporary; plain values are just copied. The swap flag is not taken over, so the caller must see
// that it agrees with the net of the temporary.
void GkCylinder::TakeCanonicalFrom(GkCylinder& made)
{
    SwapRecords(made);
    int32_t const borrowed = m_bBorrowed;
    m_bBorrowed = made.m_bBorrowed;
    made.m_bBorrowed = borrowed; // the temporary frees only what it owns
    // Copying the pointer alone would leave two cylinders holding one generator curve.
    GkBSplineCurve* const generator = m_pGenerator;
    m_pGenerator = made.m_pGenerator;
    made.m_pGenerator = generator;
    m_eForm = made.m_eForm;
    m_bPlanarProfile = made.m_bPlanarProfile;
    m_Placement = made.m_Placement;
    m_STEPDomain = made.m_STEPDomain;
    m_PolarConversion.CopyFrom(made.m_PolarConversion);
    m_dBottomRadius = made.m_dBottomRadius;
    m_dHalfAngle = made.m_dHalfAngle;
    m_bInsideOut = made.m_bInsideOut;
}

// Extends both cylinders to one common range of height and angle, after which they share origin,
// axes and radius. Radii and axes are not compared here, and this cylinder's radius and axis line
// are used for both, so the two should already have been found coincident. Another surface type,
// or null, leaves done at 0 with status 1000.
long GkCylinder::UnionCoincidenceDomains(GkSurface* otherSurface, int& done)
{
    done = 0;
    if (!otherSurface || otherSurface->GetType() != 15013)
        return 1000;
    GkCylinder& other = *static_cast<GkCylinder*>(otherSurface);
    GkContext const* context = GetContext();
    if (!context) {
        GK_REPORT(1006);
        return 1006;
    }
    GkVector3d const c = m_Placement.GetOrigin(), zAxis = m_Placement.GetZAxis();
    GkVector3d xAxis = m_Placement.GetXAxis(), yAxis = m_Placement.GetYAxis();
    GkVector3d const zOther = other.m_Placement.GetZAxis();
    // Both height ranges, in this cylinder's heights.
    GkVector3d const bottom = other.m_Placement.GetOrigin() + other.m_STEPDomain.m_vMin.y * zOther;
    GkVector3d const top = other.m_Placement.GetOrigin() + other.m_STEPDomain.m_vMax.y * zOther;
    double t0 = 0.0, t1 = 0.0;
    long status = gkgu_LineClosestPoint(c, zAxis, bottom, t0);
    if (status == 1000)
        status = gkgu_LineClosestPoint(c, zAxis, top, t1);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Both projected ends are tried against both limits because the other's axis may point the
    // opposite way, which puts its bottom above its top. With heights 0 to 10 here and the other's
    // ends at 15 and 8, the result is 0 to 15.
    double lo = m_STEPDomain.m_vMin.y, hi = m_STEPDomain.m_vMax.y;
    lo = t0 < lo ? t0 : lo;
    lo = t1 < lo ? t1 : lo;
    hi = t0 > hi ? t0 : hi;
    hi = t1 > hi ? t1 : hi;
    GkVector3d const origin = c + lo * zAxis;
    // With a common seam the angles compare directly: 0 to 90 and 60 to 180 give 0 to 180.
    double start = GetStartAngleDeg() < other.GetStartAngleDeg() ? GetStartAngleDeg() : other.GetStartAngleDeg();
    double end = GetEndAngleDeg() > other.GetEndAngleDeg() ? GetEndAngleDeg() : other.GetEndAngleDeg();
    int swap = m_bSwapUV, insideOut = m_bInsideOut;
    if ((xAxis - other.m_Placement.GetXAxis()).Length() > 1e-6) {
        // Different seams: the wider range is taken whole, with its own axes.
        GkCylinder const& wider =
            (other.GetEndAngleDeg() - other.GetStartAngleDeg()) > (GetEndAngleDeg() - GetStartAngleDeg()) ? other
                                                                                                          : *this;
        // Angles counted from different seams cannot be compared, so start, end, axes and flags
        // must come from the same cylinder. On equal spans this one wins.
        start = wider.GetStartAngleDeg();
        end = wider.GetEndAngleDeg();
        if (&wider == &other) {
            xAxis = other.m_Placement.GetXAxis();
            yAxis = other.m_Placement.GetYAxis();
            swap = other.m_bSwapUV;
            insideOut = other.m_bInsideOut;
        }
    }
    // Each surface keeps its own parameter order: its net is built with its own
    // swap flag, and nothing changes until both nets exist.
    GkCylinder* mine = new (*context) GkCylinder(origin, xAxis, yAxis, GetRadius(), start, end, hi - lo, swap,
                                                 insideOut, m_bMakeNurbsFromGenerator);
    // The guards delete both temporaries on every way out. After a successful exchange it is the
    // old nets and generators that go with them.
    GkObjDelete dropMine(mine);
    GkCylinder* theirs = new (*context) GkCylinder(origin, xAxis, yAxis, GetRadius(), start, end, hi - lo,
                                                   other.m_bSwapUV, insideOut, m_bMakeNurbsFromGenerator);
    GkObjDelete dropTheirs(theirs);
    if (!mine || !theirs) {
        GK_REPORT(1006);
        return 1006;
    }
    status = mine->MakeNurb();
    if (status == 1000)
        status = theirs->MakeNurb();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Both surfaces announce the edit before either is altered, so listeners still find the old
    // geometry in both.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    other.Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // TakeCanonicalFrom leaves this flag alone, and the net in mine was built with swap. The other
    // surface needs no such line, as theirs was built with its own flag.
    m_bSwapUV = swap;
    TakeCanonicalFrom(*mine);
    other.TakeCanonicalFrom(*theirs);
    other.m_bPlanarProfile = mine->m_bPlanarProfile;
    done = 1;
    return 1000;
}

long GkCylinder::CreateCanonical(const GkContext& context, const GkAxis2Placement& placement, double radius,
                                 GkCylinder*& result)
{
    result = new (context)
        GkCylinder(placement.GetOrigin(), placement.GetXAxis(), placement.GetYAxis(), radius, 0, 0);
    if (!result) {
        GK_REPORT(1006);
        return 1006;
    }
    // The net is due rather than built: it is made on first demand. Values
    // that cannot give a net are built (and refused) here, as the caller expects.
    if (radius > 1e-12 && result->m_pGenerator) {
        // Status 1000 on this path means that the net is due, not that it has been built.
        result->DeferNet();
        return 1000;
    }
    long const status = result->MakeNurb();
    if (status != 1000)
        GK_REPORT(status);
    return status;
}


long GkCylinder::IsNurbSurfaceCylinder(const GkContext& context, const GkBSplineSurface* surface,
                                       GkCylinder*& cylinder, double factor)
{
    // May be null, in which case nothing is kept for the cone's recogniser and the fitting goes on
    // the same way.
    GkNetEndArcs* const arcs = GkNetEndArcs::Current();
    cylinder = nullptr;
    if (!surface)
        return 0;
    unsigned long const du = surface->GetDegree(0), dv = surface->GetDegree(1);
    // An exact arc needs a rational quadratic and the straight wall a linear direction, so degrees
    // 1 and 2 add up to 3.
    if (du + dv != 3 || !surface->IsRational())
        return 0;
    // More than two control points in the linear direction would allow a wall with bends in it.
    if ((du == 1 && surface->GetNumberControlPoints(0) > 2) || (dv == 1 && surface->GetNumberControlPoints(1) > 2))
        return 0;
    GkExtent2d const natural = surface->GetNaturalUVDomain();
    GkVector3d pMin, pMax;
    if (surface->EvaluatePoint(natural.m_vMin, pMin) != 1000 || surface->EvaluatePoint(natural.m_vMax, pMax) != 1000)
        return 0;
    // The tolerance grows with the size of the surface. With factor 1 and end points whose largest
    // dimensions are 4 and 5, it is 1e-10 times 10, or 1e-9.
    double const tol = factor * 1e-12 * 100.0 * (pMin.GetMaxDimension() + 1.0 + pMax.GetMaxDimension());
    double const eps = 1e-6; // whatever the factor
    // The linear direction is the height. If that is u, the parameters are swapped, and the end
    // arcs lie at the two limits of u instead of v.
    int const swap = du == 1 ? 1 : 0;
    GkSurfParamType const iso = swap ? 0 : 1;
    double const lo = swap ? natural.m_vMin.x : natural.m_vMin.y;
    double const hi = swap ? natural.m_vMax.x : natural.m_vMax.y;
    GkAxis2Placement p1, p2;
    double r1 = 0.0, r2 = 0.0, a1s = 0.0, a1e = 0.0, a2s = 0.0, a2e = 0.0;
    // An end fitted without a word is kept for the cone's recogniser.
    auto keep = [arcs, surface, iso, tol](GkNetEndArcs::End& end, double at, unsigned long reports, int found,
                                          GkAxis2Placement const& placement, double radius, double start,
                                          double stop) {
        if (!arcs || gkos_ReportCount() != reports)
            return;
        arcs->surface = surface;
        end.known = 1;
        end.iso = iso;
        end.at = at;
        end.tolerance = tol;
        end.found = found;
        end.placement = placement;
        end.radius = radius;
        end.start = start;
        end.end = stop;
    };
    if (arcs) {
        // Results of an earlier surface must not pass for this one's, and the curve kept with them
        // is owned by arcs.
        arcs->high.known = arcs->low.known = 0;
        delete arcs->lowCurve;
        arcs->lowCurve = nullptr;
    }
    unsigned long reports = gkos_ReportCount();
    int const highFound = EndArcOfNet(context, *surface, iso, hi, tol, p1, r1, a1s, a1e);
    // A failed fit is kept too, with found at 0, provided it reported nothing.
    if (arcs)
        keep(arcs->high, hi, reports, highFound, p1, r1, a1s, a1e);
    if (!highFound || a1e - a1s < 5.0)
        return 0;
    GkBSplineCurve* lowArc = nullptr;
    reports = gkos_ReportCount();
    int const lowFound = gkcone_EndArcOfNetKept(context, *surface, iso, lo, tol, p2, r2, a2s, a2e, lowArc);
    // Frees the arc on every return, unless it is handed over to arcs just below.
    GkObjDelete dropLowArc(lowArc);
    if (arcs) {
        keep(arcs->low, lo, reports, lowFound, p2, r2, a2s, a2e);
        if (arcs->low.known) {
            // The curve goes with the kept end; it serves here until then.
            dropLowArc.Clear();
            arcs->lowCurve = lowArc;
        }
    }
    if (!lowFound)
        return 0;
    // Both end arcs must cover the same angles from the same X direction; otherwise the net is
    // twisted or cut obliquely.
    if (gkos_Fabs(a1s - a2s) > eps || gkos_Fabs(a1e - a2e) > eps)
        return 0;
    double turn = 0.0;
    if (p1.GetXAxis().AngleBetween(p2.GetXAxis(), turn) != 1000 || gkos_Fabs(turn) > eps)
        return 0;
    // Points from the low end to the high one and, once normalised, serves as the cylinder's axis.
    GkVector3d w = p1.GetOrigin() - p2.GetOrigin();
    double const height = w.Length();
    if (height < 1e-12)
        return 0;
    w = w / height;
    // Taken as radians, eps becomes about 5.73e-5 degrees. The line between the centres must be
    // square to the arc's plane, or the tube would lean.
    if (!w.IsParallelTo(p2.GetZAxis(), eps * 180.0 / 3.141592653589793))
        return 0;
    int const insideOut = w.Dot(p2.GetZAxis()) < 0.0 ? 1 : 0;
    // Written as a negation so that a radius that is not a number is refused as well.
    if (!(gkos_Fabs(r2 - r1) < tol))
        return 0;
    GkVector3d const xAxis = p1.GetXAxis();
    GkCylinder* made = new (context)
        GkCylinder(p2.GetOrigin(), xAxis, w * xAxis, r2, a1s, a1e, height, swap, insideOut, 0);
    if (!made)
        return 0;
    if (!made->m_pGenerator) {
        delete made;
        return 0;
    }
    // The cylinder carries the very net it was found in. It is nobody's
    // until handed out: a heap that gives out on the way takes it back.
    try {
        void* record = my_allocate_and_copy_nurb_surface(static_cast<qd_surface const*>(surface->GetQdNurbPointer()),
                                                         made->GetMemPool());
        if (!record) {
            delete made;
            return 0;
        }
        made->SetQdNurbPointer(record, 1);
        const_cast<GkBSplineSurface*>(surface)->Notify(GK_NOTIFY_COPY, made, nullptr);
        // A failure here is reported but does not undo the recognition.
        if (!made->m_PolarConversion.IsPolarConversionPossible()) {
            // On the lower end circle, fitted above from the same net.
            long const status = made->m_PolarConversion.SetUpPolarConversion(*lowArc, made->m_Placement);
            if (status != 1000)
                GK_REPORT(status);
        }
    } catch (...) {
        delete made;
        throw;
    }
    // The generator keeps measuring heights: STEP parameters stay closed-form.
    cylinder = made;
    return 1;
}

long GkCylinder::RotationAboutAxisZ(const GkContext& context, double angle, GkCylinder*& result) const
{
    result = nullptr;
    GkAxis2Placement turn;
    // The turn is about the cylinder's own axis, so origin and Z stay put and the seam moves. An
    // angle of 90 becomes about 1.5708 radians.
    turn.RotateAboutAxisAtPoint(angle * 3.141592653589793 / 180.0, m_Placement.GetOrigin(), m_Placement.GetZAxis());
    GkAxis2Placement turned;
    m_Placement.TransformAxis2Placement(turn, turned);
    long status = CreateCanonical(context, turned, GetRadius(), result);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // CreateCanonical knows nothing of this cylinder's limits, so the old range is put on the new
    // one. As it counts from the turned X axis, the patch turns as a whole.
    status = result->AdjustSTEPUVDomain(m_STEPDomain);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}
