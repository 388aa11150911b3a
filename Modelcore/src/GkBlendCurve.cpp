// Blend curves: stations with derivative vectors, and the B-spline curves made
// through them segment by segment (arcs, Hermite-type blends, lines, corners).

#include "GkBlendCurve.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkSurface.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

// Sends the status code on with this class's name and the line of use. It does not leave the
// function, so a caller that wants to stop has to return after it.
#define GK_BC_REPORT(code) gkos_ErrorMessage((long)(code), "GkBlendCurve", __LINE__, (unsigned short const*)0)

namespace {

const double kPi = 3.141592653589793;
// Compared with squared lengths, so it stands for a length of 1e-12 and spares a square root.
const double kZeroSquared = 1e-24;

// A derivative list in a slot whose bytes are all zero was never constructed:
// it has no table pointer yet. Such a list counts as empty and is constructed
// before it is used.
bool my_IsConstructed(const GkTA<GkVector3d>* list)
{
    void* table = nullptr;
    // Copies the first pointer-sized bytes out instead of calling a method, because a list with no
    // table pointer cannot take a virtual call. This depends on the table pointer lying at the
    // very start of the list.
    memcpy(&table, static_cast<const void*>(list), sizeof table);
    return table != nullptr;
}

// Deletes every curve still held when the scope ends.
class my_CurvesOnExit {
public:
    my_CurvesOnExit() : m_aCurves(0, nullptr, 0) {}
    ~my_CurvesOnExit()
    {
        // A curve that is to outlive the scope has to leave the list first. CreateBlendCurve does
        // so by storing the pointer in its output and then calling ReSet, which drops the pointers
        // without deleting the curves.
        for (unsigned long i = 0; i < m_aCurves.GetSize(); ++i)
            delete m_aCurves[i];
    }
    // Two holders of the same pointers would each delete them, so copying is ruled out.
    my_CurvesOnExit(const my_CurvesOnExit&) = delete;
    my_CurvesOnExit& operator=(const my_CurvesOnExit&) = delete;
    GkTA<GkBSplineCurve*> m_aCurves;
};

// Gives (0, 0.6, 0.8) for (0, 3, 4). A vector no longer than 1e-12 becomes exactly zero, because
// dividing by such a length would turn rounding noise into a direction. The argument is taken by
// value, so the caller's vector keeps its length.
GkVector3d my_unit_or_zero(GkVector3d v)
{
    if (v.LengthSquared() > kZeroSquared)
        v.Unitize();
    else
        v = GkVector3d(0.0, 0.0, 0.0);
    return v;
}

} // namespace

// ---- blend points -----------------------------------------------------------

GkBlendPoint::GkBlendPoint(const GkSurface& surface, const GkVector2d& uv, const GkVector2d& direction,
                           unsigned long continuity, double weight, double angleFromPlane, double angleInPlane)
    : m_dWeight(weight), m_dAngleFromPlane(angleFromPlane), m_dAngleInPlane(angleInPlane), m_vPoint(0.0, 0.0, 0.0),
      m_vPlaneNormal(0.0, 0.0, 0.0), m_lContinuity((uint32_t)continuity), m_aDerivs(0, nullptr, 0),
      m_dTwoSidedExtension(10.0)
{
    GkVector3d su(0.0, 0.0, 0.0), sv(0.0, 0.0, 0.0);
    // A constructor has no status to return, so a failed evaluation here or below is reported and
    // construction goes on.
    long status = surface.Evaluate1stDerivatives(uv, 1, 1, m_vPoint, su, sv);
    if (status != 1000)
        GK_BC_REPORT(status);
    // Chain rule along the parameter line uv + t * direction. With direction (2, 1), su = (1, 0,
    // 0) and sv = (0, 3, 0) the result is (2, 3, 0). The length of direction therefore scales the
    // tangent as well as turning it.
    GkVector3d const first = direction.x * su + direction.y * sv;
    GkVector3d d2(0.0, 0.0, 0.0), d3(0.0, 0.0, 0.0), d4(0.0, 0.0, 0.0);
    status = surface.ComputeHigherOrderDerivs(uv, direction, d2, &d3, &d4);
    if (status != 1000)
        GK_BC_REPORT(status);
    status = surface.EvaluateNormal(uv, 1, 1, m_vPlaneNormal);
    if (status != 1000)
        GK_BC_REPORT(status);
    // The derivative of order k sits at index k - 1, which LoadDerivs and CreateBlend rely on. All
    // four orders are stored whatever the continuity; LoadDerivs picks those it needs later.
    m_aDerivs.Add(first);
    m_aDerivs.Add(d2);
    m_aDerivs.Add(d3);
    m_aDerivs.Add(d4);
}

// Takes a station with ready-made derivatives, first order at index 0. They are copied, so the
// caller keeps its own list. A null normal is stored as the zero vector.
GkBlendPoint::GkBlendPoint(GkVector3d point, GkTA<GkVector3d>& derivs, unsigned long continuity, GkVector3d* normal,
                           double weight, double angleFromPlane, double angleInPlane)
    : m_dWeight(weight), m_dAngleFromPlane(angleFromPlane), m_dAngleInPlane(angleInPlane), m_vPoint(point),
      m_vPlaneNormal(normal ? *normal : GkVector3d(0.0, 0.0, 0.0)), m_lContinuity((uint32_t)continuity),
      m_aDerivs(0, nullptr, 0), m_dTwoSidedExtension(10.0)
{
    if (&derivs != &m_aDerivs)
        m_aDerivs.Append(derivs);
}

// A bare point with continuity 0 and no derivatives. Two such neighbours make CreateBlend return a
// straight line, and in a blend-through curve such a station is passed through rather than ending
// a segment.
GkBlendPoint::GkBlendPoint(const GkVector3d& point)
    : m_dWeight(1.0), m_dAngleFromPlane(0.0), m_dAngleInPlane(0.0), m_vPoint(point), m_vPlaneNormal(0.0, 0.0, 0.0),
      m_lContinuity(0), m_aDerivs(0, nullptr, 0), m_dTwoSidedExtension(10.0)
{
}

GkBlendPoint::GkBlendPoint(const GkBlendPoint& other)
    : m_dWeight(other.m_dWeight),
      m_dAngleFromPlane(other.m_dAngleFromPlane),
      m_dAngleInPlane(other.m_dAngleInPlane),
      m_vPoint(other.m_vPoint),
      m_vPlaneNormal(other.m_vPlaneNormal),
      m_lContinuity(other.m_lContinuity),
      m_aDerivs(0, nullptr, 0),
      m_dTwoSidedExtension(other.m_dTwoSidedExtension)
{
    // A source slot of all zero bytes has no list to read from, so the copy keeps its own empty
    // list.
    if (my_IsConstructed(&other.m_aDerivs))
        m_aDerivs.Append(other.m_aDerivs);
}

GkBlendPoint& GkBlendPoint::operator=(const GkBlendPoint& other)
{
    // Without this test the ReSet below would empty the list that is about to be copied.
    if (&other == this)
        return *this;
    m_dWeight = other.m_dWeight;
    m_dAngleFromPlane = other.m_dAngleFromPlane;
    m_dAngleInPlane = other.m_dAngleInPlane;
    m_vPoint = other.m_vPoint;
    m_vPlaneNormal = other.m_vPlaneNormal;
    m_lContinuity = other.m_lContinuity;
    m_dTwoSidedExtension = other.m_dTwoSidedExtension;
    // Without a context the list takes its buffer from the memory layer
    // without a pool.
    if (!my_IsConstructed(&m_aDerivs))
        ::new (static_cast<void*>(&m_aDerivs)) GkTA<GkVector3d>(0, nullptr, 0);
    // The list must be constructed by this point, since ReSet and Append work on a live object.
    m_aDerivs.ReSet();
    if (my_IsConstructed(&other.m_aDerivs))
        m_aDerivs.Append(other.m_aDerivs);
    return *this;
}

GkBlendPoint::~GkBlendPoint() {}

void GkBlendPoint::GetDerivs(GkTA<GkVector3d>& out) const
{
    // Emptying out would also empty the source when the caller passes the station's own list.
    // Otherwise whatever out held before is replaced.
    if (&out == &m_aDerivs)
        return;
    out.ReSet();
    out.Append(m_aDerivs);
}

void GkBlendPoint::SetDerivs(const GkTA<GkVector3d>& derivs)
{
    // Same guard as in GetDerivs: resetting first would lose the values to be stored.
    if (&derivs == &m_aDerivs)
        return;
    m_aDerivs.ReSet();
    m_aDerivs.Append(derivs);
}

// Appends to the three lists without clearing them. CreateBlend relies on this: it calls the
// method for the start station and then for the end station with the same points and
// first-derivative lists, so the start's entries come first.
long GkBlendPoint::LoadDerivs(unsigned long continuity, GkTA<GkVector3d>& points, GkTA<GkVector3d>& firstDerivs,
                              GkTA<GkVector3d>& higherDerivs) const
{
    points.Add(m_vPoint);
    unsigned long const n = m_aDerivs.GetSize();
    // A station without derivatives, or a request for continuity 0, adds its point but no tangent.
    // CreateBlend notices this from the unchanged size of the first-derivative list.
    if (continuity == 0 || n == 0)
        return 1000;
    firstDerivs.Add(m_aDerivs[0]);
    // An order is added when it is both asked for and stored. With continuity 3 and four stored
    // derivatives, orders 2 and 3 are added from indices 1 and 2, and the fourth stays out.
    for (unsigned long order = 2; order <= 4; ++order)
        if (continuity >= order && n >= order)
            higherDerivs.Add(m_aDerivs[order - 1]);
    return 1000;
}

void GkBlendPoint::Dump() const
{
    char text[512];
    // A double printed with %lf can take more than 300 characters, so the bounded call cuts the
    // text to fit the buffer instead of running past its end.
    snprintf(text, sizeof text,
             "Blend Point Continuity = %ld, lNumDerivs=%ld, Weight=%lf, AngFromPlane=%lf, AngInPlane=%lf\n",
             (long)m_lContinuity, (long)m_aDerivs.GetSize(), m_dWeight, m_dAngleFromPlane, m_dAngleInPlane);
    gkos_WriteBuffer(text);
    gkos_WriteBuffer("Point - ");
    m_vPoint.Dump();
    gkos_WriteBuffer("\nPlane Normal - ");
    m_vPlaneNormal.Dump();
    gkos_WriteBuffer("\nDerivs\n");
    for (unsigned long i = 0; i < m_aDerivs.GetSize(); ++i) {
        m_aDerivs[i].Dump();
        gkos_WriteBuffer("\n");
    }
}

// ---- blend curves -------------------------------------------------------------

GkBlendCurve::GkBlendCurve(GkBlendCurveType type, GkSArray<GkBlendPoint>& points, unsigned long continuity,
                           double blendScale, unsigned long dimension, double accuracy, unsigned long arcKnotCount,
                           int longArc, int furtherOption)
    : m_eBlendType(type), m_bTwoSidedBlend(0), m_dTwoSidedMiddleBulge(0.0), m_eParameterization(GK_PARAM_CHORD_LENGTH),
      m_dBlendScale(blendScale), m_dAccuracy(accuracy), m_lContinuity((uint32_t)continuity), m_lInternalContinuity(0),
      m_lDimension((uint32_t)dimension), m_lArcKnotCount((uint32_t)arcKnotCount), m_bLongArc(longArc),
      m_nFurtherOption(furtherOption), m_bFairBlend(0), m_bPreventInflection(0), m_bProportionalBlending(1),
      m_aBlendPoints(points.GetSize(), nullptr, 0), m_vSpinePlaneNormal(0.0, 0.0, 0.0),
      m_vSpinePlanePoint(0.0, 0.0, 0.0)
{
    // The order of the stations is the order of the curve: each segment runs from one station to a
    // later one in this array.
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        m_aBlendPoints.Add(points[i]);
}

// Two-station form, also used by my_two_sided_blend for its outer pieces. The two-sided flag
// starts at 0, which is what keeps such a piece from being split into three again.
GkBlendCurve::GkBlendCurve(GkBlendCurveType type, const GkBlendPoint& first, const GkBlendPoint& second,
                           unsigned long continuity, double blendScale, unsigned long dimension, double accuracy,
                           unsigned long arcKnotCount, int longArc, int furtherOption)
    : m_eBlendType(type), m_bTwoSidedBlend(0), m_dTwoSidedMiddleBulge(0.0), m_eParameterization(GK_PARAM_CHORD_LENGTH),
      m_dBlendScale(blendScale), m_dAccuracy(accuracy), m_lContinuity((uint32_t)continuity), m_lInternalContinuity(0),
      m_lDimension((uint32_t)dimension), m_lArcKnotCount((uint32_t)arcKnotCount), m_bLongArc(longArc),
      m_nFurtherOption(furtherOption), m_bFairBlend(0), m_bPreventInflection(0), m_bProportionalBlending(1),
      m_aBlendPoints(0, nullptr, 0), m_vSpinePlaneNormal(0.0, 0.0, 0.0), m_vSpinePlanePoint(0.0, 0.0, 0.0)
{
    m_aBlendPoints.Add(first);
    m_aBlendPoints.Add(second);
}

GkBlendCurve::~GkBlendCurve()
{
    // The array holds its records as raw bytes: each station's own list is
    // released here before the array frees the buffer.
    for (unsigned long i = 0; i < m_aBlendPoints.GetSize(); ++i)
        m_aBlendPoints[i].~GkBlendPoint();
}

void GkBlendCurve::Dump() const
{
    char text[256];
    snprintf(text, sizeof text, "Blend Curve Type-%ld, Continuity = %ld, lNumSections=%ld", (long)m_eBlendType,
             (long)m_lContinuity, (long)m_aBlendPoints.GetSize());
    gkos_WriteBuffer(text);
    for (unsigned long i = 0; i < m_aBlendPoints.GetSize(); ++i)
        m_aBlendPoints.GetDataArray()[i].Dump();
}

void GkBlendCurve::Draw() const
{
    for (unsigned long i = 0; i < m_aBlendPoints.GetSize(); ++i)
        m_aBlendPoints.GetDataArray()[i].Draw();
}

// Makes one segment per pair of stations and joins them into a single curve that the caller owns.
// Status 1000 can come with a null curve: with fewer than two stations, or when no pair gave a
// segment, there is nothing to return.
long GkBlendCurve::CreateBlendCurve(const GkContext& context, double referenceLength, GkBSplineCurve*& curve)
{
    curve = nullptr;
    // Owns the finished segments, so each early return below frees them.
    my_CurvesOnExit segments;
    unsigned long const n = m_aBlendPoints.GetSize();
    for (unsigned long i = 1; i < n; ++i) {
        // The segment runs from station s to station i. The loop below may move i forward, while s
        // keeps the start.
        unsigned long const s = i - 1;
        if (m_eBlendType == GK_BLEND_CURVE_BLEND_THROUGH) {
            // Stations of continuity 0 do not end a segment in a blend-through curve. With
            // continuities 1, 0, 0, 1 the index moves from 1 to 3 and one segment passes through
            // all four points.
            while (m_aBlendPoints[i].m_lContinuity == 0) {
                ++i;
                if (i >= n) {
                    // No later station has a continuity, so the last one ends the segment anyway
                    // and the outer loop finishes after it.
                    i = n - 1;
                    break;
                }
            }
        }
        // From the second segment on, the start station takes its higher derivatives from the end
        // of the previous segment, so that curvature, and on request the third derivative, carries
        // over the joint. This has to come before CreateBlendSegment, which reads the station.
        if (segments.m_aCurves.GetSize() > 0 && m_lInternalContinuity > 1) {
            GkBSplineCurve* last = segments.m_aCurves[segments.m_aCurves.GetSize() - 1];
            GkVector3d c[4];
            // Fills c with the point followed by derivatives one to three at the end of the
            // previous segment.
            long const status = last->Evaluate(last->GetNaturalInterval().GetMax(), 3, 1, c);
            if (status != 1000) {
                GK_BC_REPORT(status);
                return status;
            }
            // A reference to the stored station, not a copy: the derivatives set below stay in
            // this object after the call.
            GkBlendPoint& station = m_aBlendPoints[s];
            GkTA<GkVector3d> derivs(0, nullptr, 0);
            station.GetDerivs(derivs);
            double angle = 0.0;
            // Derivatives carry over where both tangents are nonzero and within 0.1 degree of each
            // other, about 0.00175 radians. At a real corner, or after a segment that is a mere
            // point, the station keeps its own values.
            if (derivs.GetSize() > 0 && c[1].LengthSquared() > kZeroSquared &&
                derivs[0].LengthSquared() > kZeroSquared && derivs[0].AngleBetween(c[1], angle) == 1000 &&
                angle < 0.1 * kPi / 180.0) {
                // Ratio of the station's speed to the curve's speed. Running the curve r times as
                // fast multiplies its derivative of order k by r to the power k: with lengths 6
                // and 2, r is 3, the second derivative grows by 9 and the third by 27.
                double const r = derivs[0].Length() / c[1].Length();
                if (m_lInternalContinuity > 1) {
                    GkVector3d const d2 = c[2] * (r * r);
                    // The list may hold the tangent alone, so the entry is overwritten or
                    // appended. The second order must be in place before the third, or the third
                    // would land at the wrong index.
                    if (derivs.GetSize() >= 2)
                        derivs[1] = d2;
                    else
                        derivs.Add(d2);
                    station.m_lContinuity = 2;
                }
                if (m_lInternalContinuity > 2) {
                    GkVector3d const d3 = c[3] * (r * r * r);
                    if (derivs.GetSize() >= 3)
                        derivs[2] = d3;
                    else
                        derivs.Add(d3);
                    station.m_lContinuity = 3;
                }
                // Overrides the 2 or 3 set above with the full internal continuity of the curve.
                station.m_lContinuity = m_lInternalContinuity;
                station.SetDerivs(derivs);
            }
        }
        GkBSplineCurve* segment = nullptr;
        long const status = CreateBlendSegment(context, s, i, referenceLength, segment);
        if (status != 1000) {
            delete segment;
            GK_BC_REPORT(status);
            return status;
        }
        // Success without a curve means the pair gave nothing to draw, for example two coincident
        // stations with vanishing tangents, or a blend type without a case in the switch.
        if (!segment)
            continue;
        // A segment shrunk to a point adds nothing to a join. The first one is kept for now, so
        // that a curve whose stations all coincide still yields a point curve.
        if (segment->IsDegenerate(1e-12) && segments.m_aCurves.GetSize() > 0) {
            delete segment;
            continue;
        }
        segments.m_aCurves.Add(segment);
    }
    unsigned long const count = segments.m_aCurves.GetSize();
    if (count == 0)
        return 1000;
    if (count == 1) {
        curve = segments.m_aCurves[0];
        // Lets go of the pointer without deleting the curve, which now belongs to the caller.
        // Without this the holder would delete it on return.
        segments.m_aCurves.ReSet();
        return 1000;
    }
    // With a further segment present, the degenerate first one is no longer needed. For stations
    // A, A, B the first pair gives a point and the second a line; the point goes and the line
    // alone is returned below.
    if (segments.m_aCurves[0]->IsDegenerate(1e-12)) {
        delete segments.m_aCurves[0];
        segments.m_aCurves.RemoveAt(0, 1);
    }
    if (segments.m_aCurves.GetSize() == 1) {
        curve = segments.m_aCurves[0];
        segments.m_aCurves.ReSet();
        return 1000;
    }
    // The joined curve is a separate object, so the segments stay with the holder and are deleted
    // when it goes out of scope.
    long const status = GkBSplineCurve::CreateByJoining(context, segments.m_aCurves, nullptr, curve);
    if (status != 1000) {
        curve = nullptr;
        GK_BC_REPORT(status);
        return status;
    }
    return 1000;
}

// Makes the curve between stations a and b according to the blend type. On failure the curve is
// null; on success the caller owns it, and it may still be null for a type not handled here.
long GkBlendCurve::CreateBlendSegment(const GkContext& context, unsigned long a, unsigned long b,
                                      double referenceLength, GkBSplineCurve*& curve) const
{
    curve = nullptr;
    if (a >= m_aBlendPoints.GetSize() || b >= m_aBlendPoints.GetSize()) {
        GK_BC_REPORT(1007);
        return 1007;
    }
    GkBlendPoint const Pa(m_aBlendPoints.GetDataArray()[a]);
    GkBlendPoint const Pb(m_aBlendPoints.GetDataArray()[b]);
    long status = 1000;
    switch (m_eBlendType) {
    case GK_BLEND_CURVE_ARC:
    case GK_BLEND_CURVE_APPROXIMATED_ARC:
        // An arc is fixed by its two end stations, so it cannot pass through stations in between.
        if (b - a != 1) {
            GK_BC_REPORT(1001);
            return 1001;
        }
        status = CreateArc(context, Pa, Pb, m_eBlendType == GK_BLEND_CURVE_APPROXIMATED_ARC, m_lArcKnotCount,
                           m_bLongArc, curve);
        break;
    case GK_BLEND_CURVE_BLEND:
    case GK_BLEND_CURVE_BLEND_THROUGH:
        // Passes indices rather than the two copies, because a blend-through segment also needs
        // the points between a and b.
        status = CreateBlend(context, a, b, m_lArcKnotCount, m_bLongArc, referenceLength, curve);
        break;
    case GK_BLEND_CURVE_LINE:
    case GK_BLEND_CURVE_CORNER: {
        GkVector3d const pa = Pa.m_vPoint, pb = Pb.m_vPoint;
        // Stations closer than the accuracy give a point curve at their midpoint, which avoids a
        // line of almost no length.
        if ((pa - pb).Length() < m_dAccuracy) {
            status = GkBSplineCurve::CreatePointCurve(context, 0.5 * (pa + pb), m_lDimension, curve);
            break;
        }
        if (m_eBlendType == GK_BLEND_CURVE_CORNER) {
            GkVector3d L, D;
            int const unitNormals = std::fabs(Pa.m_vPlaneNormal.Length() - 1.0) <= 1e-12 &&
                                    std::fabs(Pb.m_vPlaneNormal.Length() - 1.0) <= 1e-12;
            // Intersects the planes through the two stations; L is a point on the common line and
            // D its direction. Normals that are not of unit length, or planes without a common
            // line, lead to the straight line further down.
            if (unitNormals && gkgu_IntersectTwoPlanes(pa, Pa.m_vPlaneNormal, pb, Pb.m_vPlaneNormal, L, D) == 1000) {
                double s = 0.0, t = 0.0;
                status = gkgu_LineLineClosestPoint(pa, pb - pa, L, D, s, t);
                if (status != 1000) {
                    GK_BC_REPORT(status);
                    return status;
                }
                GkTA<GkVector3d> points(0, nullptr, 0);
                points.Add(pa);
                // The middle control point is the point of the common line closest to the chord.
                // It lies in both planes, so the curve leaves and reaches each station within that
                // station's plane. For (0, 0, 0) with plane z = 0 and (2, 0, 2) with plane x = 2
                // it is (2, 0, 0).
                points.Add(L + t * D);
                points.Add(pb);
                status = GkBSplineCurve::CreateControlPointCurve(context, 3, 2, points, nullptr, 0, curve);
                break;
            }
        }
        status = GkBSplineCurve::CreateLineSegment(context, m_lDimension, pa, pb, curve, 1);
        break;
    }
    default:
        // Other types are no error: the curve stays null and CreateBlendCurve goes on to the next
        // pair.
        return 1000;
    }
    if (status != 1000) {
        delete curve;
        curve = nullptr;
        GK_BC_REPORT(status);
        return status;
    }
    return 1000;
}

// Finds a centre from the plane normals, builds a placement whose X axis points at P1, and sweeps
// from angle 0 to P2. If the stations are not equally far from the centre, the ends are moved or
// the arc is replaced by a cubic. The caller owns the result.
long GkBlendCurve::CreateArc(const GkContext& context, const GkBlendPoint& P1, const GkBlendPoint& P2, int approximate,
                             unsigned long arcKnotCount, int longArc, GkBSplineCurve*& curve) const
{
    curve = nullptr;
    GkVector3d const N1 = P1.m_vPlaneNormal, N2 = P2.m_vPlaneNormal;
    if (N1.Length() - 1.0 > 1e-12 || N2.Length() - 1.0 > 1e-12) {
        GK_BC_REPORT(1001);
        return 1001;
    }
    GkVector3d const p1 = P1.m_vPoint, p2 = P2.m_vPoint;
    if ((p1 - p2).Length() < m_dAccuracy) {
        long const status = GkBSplineCurve::CreatePointCurve(context, 0.5 * (p1 + p2), m_lDimension, curve);
        if (status != 1000)
            GK_BC_REPORT(status);
        return status;
    }
    GkVector3d O, A;
    double r1 = 0.0, r2 = 0.0, radius = 0.0, s = 0.0, t = 0.0;
    // On a circle the normals at both ends run through the centre, so the centre is sought where
    // the two normal lines come closest. s and t are the parameters along N1 and N2.
    int const fromNormals = gkgu_LineLineClosestPoint(p1, N1, p2, N2, s, t) == 1000;
    if (fromNormals) {
        // Takes the middle of the two closest points, as the lines need not meet exactly. For p1 =
        // (1, 0, 0) and p2 = (0, 1, 0), each with its own position as normal, s and t are -1, the
        // centre is the origin and both radii are 1. The signs depend on which way the normals
        // point, hence the absolute values.
        O = 0.5 * ((p1 + s * N1) + (p2 + t * N2));
        r1 = std::fabs(s);
        r2 = std::fabs(t);
        radius = 0.5 * (r1 + r2);
    } else {
        // Without a centre from the normals, a half circle on the chord is used, centred at its
        // midpoint.
        O = 0.5 * (p1 + p2);
        r1 = r2 = radius = (O - p1).Length();
        if (P1.m_aDerivs.GetSize() == 0) {
            GK_BC_REPORT(1001);
            return 1001;
        }
        // For a half circle V1 and V2 are opposite and their cross product vanishes, so the axis
        // needs the start tangent. This order of factors makes the arc leave p1 on the side the
        // tangent points to: for the chord from (0, 0, 0) to (2, 0, 0) and tangent (0, 1, 0) it
        // passes through (1, 1, 0).
        A = P1.m_aDerivs[0] * (p2 - p1);
    }
    GkVector3d V1 = p1 - O, V2 = p2 - O;
    long status = V1.Unitize();
    if (status == 1000)
        status = V2.Unitize();
    // Needs the unitized directions. In the other case A was already set from the derivative.
    if (status == 1000 && fromNormals)
        A = V1 * V2;
    if (status == 1000)
        status = A.Unitize();
    if (status != 1000) {
        GK_BC_REPORT(status);
        return status;
    }
    double angle = 0.0;
    status = A.CCWAngleBetween(V1, V2, angle);
    if (status != 1000) {
        GK_BC_REPORT(status);
        return status;
    }
    // Both stations lie in the same direction from the centre, so there is no sweep to build and
    // the axis is not reliable.
    if (std::fabs(angle) < 1e-6) {
        GK_BC_REPORT(1001);
        return 1001;
    }
    if (angle < 0.0) {
        // Turning the axis round makes the angle positive, as the sweep below starts at 0 and runs
        // counterclockwise.
        A = -1.0 * A;
        status = A.CCWAngleBetween(V1, V2, angle);
        if (status != 1000) {
            GK_BC_REPORT(status);
            return status;
        }
    }
    if (angle < 1e-12) {
        GK_BC_REPORT(1001);
        return 1001;
    }
    GkVector3d Y = A * V1;
    // Equals V1 when A is perpendicular to it, so angle 0 of the placement falls on the first
    // station.
    GkVector3d X = Y * A;
    if (longArc) {
        // The long arc goes round the other way. With an angle of 90 degrees, Y is reversed and
        // the sweep becomes 270 degrees, which ends at the same second station.
        Y = -1.0 * Y;
        angle = 2.0 * kPi - angle;
    }
    GkAxis2Placement placement;
    status = X.Unitize();
    if (status == 1000)
        status = Y.Unitize();
    if (status == 1000)
        status = placement.SetCanonical(O, X, Y);
    if (status != 1000) {
        GK_BC_REPORT(status);
        return status;
    }
    double const degrees = angle * 180.0 / kPi;
    GkBSplineCurve* arc = nullptr;
    if (approximate) {
        // Handed over by address, so a local copy keeps arcKnotCount unchanged for the knot
        // insertion below.
        unsigned long count = arcKnotCount + 2;
        status = GkBSplineCurve::ApproximateArc(context, m_lDimension, &count, placement, radius, 0.0, degrees,
                                                m_dAccuracy, arc);
    } else {
        status = GkBSplineCurve::CreateCircleSegment(context, m_lDimension, placement, radius, 0.0, degrees,
                                                     GK_NURB_CIRCLE_QUADRATIC, arc);
    }
    if (status != 1000 || !arc) {
        delete arc;
        // A null arc reported as success would be dereferenced below, so it is turned into an
        // error.
        status = status != 1000 ? status : 1001;
        GK_BC_REPORT(status);
        return status;
    }
    // The arc has the mean of both radii and misses the stations when these differ. With r1 = 1.0
    // and r2 = 1.2 it is drawn at 1.1, off by 0.1 at either end.
    if (std::fabs(r1 - r2) > 1e-8) {
        GkExtent1d const range = arc->GetNaturalInterval();
        // The end points and tangents are read now, because the arc may be deleted before they are
        // used.
        GkVector3d e1[2], e2[2];
        status = arc->Evaluate(range.GetMin(), 1, 0, e1);
        if (status == 1000)
            status = arc->Evaluate(range.GetMax(), 1, 1, e2);
        if (status != 1000) {
            delete arc;
            GK_BC_REPORT(status);
            return status;
        }
        // A difference below the accuracy is absorbed by moving the two ends onto the stations.
        if (std::fabs(r1 - r2) < m_dAccuracy) {
            status = arc->EditEndPoint(p1, 1, nullptr);
            if (status == 1000)
                status = arc->EditEndPoint(p2, 0, nullptr);
        } else {
            // For a larger difference the circle just supplies its end tangents. They are adjusted
            // in place by the fairing call, and a cubic through both stations replaces the arc.
            delete arc;
            arc = nullptr;
            GkTA<GkVector3d> points(0, nullptr, 0), tangents(0, nullptr, 0);
            points.Add(p1);
            points.Add(p2);
            tangents.Add(e1[1]);
            tangents.Add(e2[1]);
            status = GkBSplineCurve::FairBlendCurveDerivatives(points, tangents, nullptr, 0);
            if (status == 1000)
                status = GkBSplineCurve::CreateInterpolatingCurve(context, GK_PARAM_CHORD_LENGTH, m_lDimension, 3,
                                                                  points, tangents, nullptr, 1, arc);
        }
        if (status != 1000) {
            delete arc;
            GK_BC_REPORT(status);
            return status;
        }
    }
    // The count includes both ends, so 5 inserts three knots at 0.25, 0.5 and 0.75 of the range.
    // The test also keeps the unsigned subtraction below from wrapping around for counts 0 and 1.
    if (arcKnotCount > 2) {
        GkExtent1d const range = arc->GetNaturalInterval();
        GkTA<double> knots(0, nullptr, 0);
        for (unsigned long k = 1; k <= arcKnotCount - 2; ++k)
            knots.Add(range.Evaluate((double)k / (double)(arcKnotCount - 1)));
        status = arc->InsertKnots(knots);
        if (status != 1000) {
            delete arc;
            GK_BC_REPORT(status);
            return status;
        }
    }
    curve = arc;
    return 1000;
}

// Samples point and tangent at each knot, turns the first and last tangent to the given directions
// and interpolates a cubic over the same knots. The result is put into the caller's curve object,
// so pointers to it stay valid.
long GkBlendCurve::AdjustCurveEndTangents(const GkContext& context, GkBSplineCurve* curve, GkVector3d& startTangent,
                                          GkVector3d& endTangent)
{
    if (!curve) {
        GK_BC_REPORT(1006);
        return 1006;
    }
    GkTA<double> knots(0, nullptr, 0);
    long status = curve->GetKnots(knots, nullptr);
    if (status != 1000) {
        GK_BC_REPORT(status);
        return status;
    }
    unsigned long const n = knots.GetSize();
    GkTA<GkVector3d> points(0, nullptr, 0), tangents(0, nullptr, 0);
    for (unsigned long i = 0; i < n; ++i) {
        GkVector3d c[2];
        status = curve->Evaluate(knots[i], 1, i + 1 == n, c);
        if (status != 1000) {
            GK_BC_REPORT(status);
            return status;
        }
        GkVector3d T = c[1];
        // Interior knots keep their own tangent; just the first and the last are replaced.
        GkVector3d const* given = i == 0 ? &startTangent : (i + 1 == n ? &endTangent : nullptr);
        if (given) {
            double const lg = given->Length();
            // A zero direction cannot be scaled to the curve's speed.
            if (lg * lg < kZeroSquared) {
                GK_BC_REPORT(1007);
                return 1007;
            }
            // Takes the direction from the caller and the length from the curve, which keeps the
            // speed at the end. With a curve tangent of length 6 and a given (0, 0, 2), the factor
            // is 3 and the result (0, 0, 6).
            T = (T.Length() / lg) * *given;
        }
        points.Add(c[0]);
        tangents.Add(T);
    }
    GkBSplineCurve* made = nullptr;
    status = GkCurve::CreateByInterpolateWithKnots(context, 3, points, tangents, knots, made);
    // The record is exchanged between the edit notices; a copy into the
    // curve's own pool keeps each record with the pool that frees it.
    if (status == 1000 && made)
        curve->SetFromQdNurb(3, made->GetQdNurbPointer());
    delete made;
    return 1000;
}

// ---- Hermite-type blend segments ------------------------------------------------

long GkBlendCurve::CreateBlend(const GkContext& context, unsigned long a, unsigned long b, unsigned long, int,
                               double referenceLength, GkBSplineCurve*& curve) const
{
    curve = nullptr;
    unsigned long const N = m_aBlendPoints.GetSize();
    if (a >= b || b >= N) {
        GK_BC_REPORT(1007);
        return 1007;
    }
    const GkBlendPoint* stations = m_aBlendPoints.GetDataArray();
    GkBlendPoint const Pa(stations[a]);
    GkBlendPoint const Pb(stations[b]);
    // The station halfway along tells a closed run from a collapsed one. For neighbours the
    // integer division gives a itself, so the test below then depends on the two ends alone.
    GkBlendPoint const Pm(stations[(a + b) / 2]);
    unsigned long const k = b - a;
    if (Pa.m_vPlaneNormal.Length() - 1.0 > 1e-12 || Pb.m_vPlaneNormal.Length() - 1.0 > 1e-12) {
        GK_BC_REPORT(1001);
        return 1001;
    }
    GkVector3d const pa = Pa.m_vPoint, pb = Pb.m_vPoint;
    long status = 1000;
    // Coincident ends alone are not enough: a loop that returns to its start has a middle station
    // away from it and must still be blended.
    if ((pa - pb).Length() < m_dAccuracy && (pa - Pm.m_vPoint).Length() < m_dAccuracy) {
        status = GkBSplineCurve::CreatePointCurve(context, 0.5 * (pa + pb), m_lDimension, curve);
        if (status != 1000)
            GK_BC_REPORT(status);
        return status;
    }
    // Neighbours with no derivatives, or with a single vanishing one each, hold no shape
    // information, so a straight line is made.
    int const lineAsked =
        k == 1 && ((Pa.m_aDerivs.GetSize() == 0 && Pb.m_aDerivs.GetSize() == 0) ||
                   (Pa.m_aDerivs.GetSize() == 1 && Pb.m_aDerivs.GetSize() == 1 && Pa.m_aDerivs[0].Length() < 1e-12 &&
                    Pb.m_aDerivs[0].Length() < 1e-12));
    if (lineAsked) {
        status = GkBSplineCurve::CreateLineSegment(context, 3, pa, pb, curve, 1);
        if (status != 1000)
            GK_BC_REPORT(status);
        return status;
    }
    GkVector3d const chord = pb - pa;
    double const L0 = chord.Length();
    GkVector3d const M = 0.1 * chord;
    // The higher of the two continuities decides how many derivatives are loaded, so those
    // CreateBlendCurve carried over from the previous segment are not left out.
    unsigned long const c = m_lContinuity > m_lInternalContinuity ? m_lContinuity : m_lInternalContinuity;
    GkTA<GkVector3d> points(0, nullptr, 0), F(0, nullptr, 0), HA(0, nullptr, 0), HB(0, nullptr, 0);
    Pa.LoadDerivs(c, points, F, HA);
    int const startDefaulted = F.GetSize() == 0;
    if (startDefaulted)
        F.Add(M);
    Pb.LoadDerivs(c, points, F, HB);
    // One entry means the end station added none, since the start's is present by now in either
    // case.
    int const endDefaulted = F.GetSize() == 1;
    if (endDefaulted)
        F.Add(M);
    GkVector3d Ta = F[0], Tb = F[1];
    // Relative tolerance: it grows with the start point's coordinates, because rounding errors do
    // too.
    double const tol = 1e-11 * (pa.GetMaxDimension() + 1.0);
    // Nothing to draw: success with a null curve, which CreateBlendCurve skips.
    if (k == 1 && L0 < tol && Ta.Length() < tol && Tb.Length() < tol)
        return 1000;
    if (Ta.LengthSquared() < kZeroSquared)
        Ta = M;
    if (Tb.LengthSquared() < kZeroSquared)
        Tb = M;
    // Both ends need the same number of higher derivatives for the pairing below; the shorter list
    // is filled up with zero vectors.
    while (HA.GetSize() < HB.GetSize())
        HA.Add(GkVector3d(0.0, 0.0, 0.0));
    while (HB.GetSize() < HA.GetSize())
        HB.Add(GkVector3d(0.0, 0.0, 0.0));
    GkTA<GkVector3d> H(0, nullptr, 0);
    for (unsigned long i = 0; i < HA.GetSize(); ++i) {
        // The order is start then end for each order: second at start, second at end, third at
        // start, third at end. The scaling further down depends on these indices.
        H.Add(HA[i]);
        H.Add(HB[i]);
    }

    // Goes ahead of all scaling with the raw tangents, because the outer pieces are blends of
    // their own and apply scale and weight themselves.
    if (m_bTwoSidedBlend && k == 1)
        return my_two_sided_blend(context, Pa, Pb, Ta, Tb, L0, tol, curve);

    F.ReSet();
    F.Add(Ta);
    F.Add(Tb);
    if (m_bFairBlend) {
        GkTA<GkVector3d> ends(0, nullptr, 0);
        ends.Add(pa);
        ends.Add(pb);
        // Adjusts the tangents in F in place, which is why Ta and Tb are read back afterwards.
        status = GkBSplineCurve::FairBlendCurveDerivatives(ends, F, H.GetSize() ? &H : nullptr, m_bPreventInflection);
        if (status != 1000) {
            GK_BC_REPORT(status);
            return status;
        }
        Ta = F[0];
        Tb = F[1];
    }
    double ra = m_dBlendScale * Pa.m_dWeight, rb = m_dBlendScale * Pb.m_dWeight;
    double f = 1.0;
    // Scales tangents with the length of the segment: a chord of 5 against a reference of 10
    // halves them. A reference length of 0 or less turns this off and so also prevents a division
    // by zero.
    if (m_bProportionalBlending && !m_bFairBlend && referenceLength > 0.0)
        f = L0 / referenceLength;
    ra *= f;
    rb *= f;
    // One segment covers k station gaps, so its end tangents are lengthened k times.
    if (k >= 2) {
        ra *= (double)k;
        rb *= (double)k;
    }
    GkVector3d const n = m_vSpinePlaneNormal;
    if (n.LengthSquared() > kZeroSquared) {
        // Removes the part along the spine plane's normal, leaving the derivatives within that
        // plane. With n = (0, 0, 1), (1, 2, 3) becomes (1, 2, 0). The formula needs n to have unit
        // length; a zero n skips the step.
        Ta = Ta - Ta.Dot(n) * n;
        Tb = Tb - Tb.Dot(n) * n;
        for (unsigned long i = 0; i < H.GetSize(); ++i)
            H[i] = H[i] - H[i].Dot(n) * n;
    }
    Ta = ra * Ta;
    Tb = rb * Tb;
    GkTA<GkVector3d> tangents(0, nullptr, 0);
    if (!(startDefaulted && endDefaulted)) {
        tangents.Add(Ta);
        tangents.Add(Tb);
    }
    unsigned long degree = 3;
    GkTA<GkVector3d>* higher = nullptr;
    // A derivative of order k scales with the factor to the power k: ra = 2 gives 2, 4 and 8.
    // Point, tangent and second derivative at both ends are six conditions, hence degree 5; the
    // third derivatives make eight, hence degree 7.
    if (H.GetSize() == 2) {
        H[0] = (ra * ra) * H[0];
        H[1] = (rb * rb) * H[1];
        degree = 5;
        higher = &H;
    } else if (H.GetSize() == 4) {
        H[0] = (ra * ra) * H[0];
        H[1] = (rb * rb) * H[1];
        H[2] = (ra * ra * ra) * H[2];
        H[3] = (rb * rb * rb) * H[3];
        degree = 7;
        higher = &H;
    }
    // LoadDerivs left the two end points here. They are dropped so that stations a to b are
    // entered once each and in order.
    points.ReSet();
    // The stations' points are taken into a buffer of their number at once
    // rather than one grown by doubling through copies.
    if (b - a < 10000000UL)
        points.SetDataSize(b - a + 1);
    for (unsigned long i = a; i <= b; ++i)
        points.Add(stations[i].m_vPoint);
    if (tangents.GetSize() > 0) {
        unsigned long const np = points.GetSize();
        GkVector3d const last = points[np - 1];
        // A last point that repeats the one before would give a gap of zero chord length. With two
        // points both must stay.
        if (np > 2 && (last - points[np - 2]).Length() < 1e-12 * (last.GetMaxDimension() + 1.0))
            points.RemoveAt(np - 1, 1);
        status = GkBSplineCurve::CreateInterpolatingCurve(context, m_eParameterization, m_lDimension, degree, points,
                                                          tangents, higher, 0, curve);
        if (status != 1000) {
            delete curve;
            curve = nullptr;
            GK_BC_REPORT(status);
        }
        return status;
    }
    return my_blend_without_tangents(context, points, curve);
}

// Interpolates the points alone, then reads position and tangent back from that curve at each
// point and refits a cubic from them. The given list may lose a repeated last point.
long GkBlendCurve::my_blend_without_tangents(const GkContext& context, GkTA<GkVector3d>& points,
                                            GkBSplineCurve*& curve) const
{
    GkVector3d const firstPoint = points[0];
    double const t6 = 1e-6 * (firstPoint.GetMaxDimension() + 1.0);
    // Judged before a repeated last point is removed, with a tolerance that grows with the
    // coordinates.
    int const closed = (firstPoint - points[points.GetSize() - 1]).Length() < t6;
    unsigned long np = points.GetSize();
    if (np > 2 &&
        (points[np - 1] - points[np - 2]).Length() < 1e-12 * (points[np - 1].GetMaxDimension() + 1.0)) {
        points.RemoveAt(np - 1, 1);
        --np;
    }
    long status = 1000;
    if (np == 2) {
        status = GkBSplineCurve::CreateLineSegment(context, 3, points[0], points[1], curve, 0);
        if (status != 1000)
            GK_BC_REPORT(status);
        return status;
    }
    // A polynomial through np points needs no more than degree np - 1: three points give degree 2,
    // four or more give 3.
    unsigned long const degree = np - 1 < 3 ? np - 1 : 3;
    GkBSplineCurve* interpolant = nullptr;
    status = GkBSplineCurve::InterpolatePoints(context, points, nullptr, degree, nullptr, nullptr, closed,
                                               (GkInterpolationType)m_eParameterization, interpolant);
    if (status != 1000 || !interpolant) {
        delete interpolant;
        status = status != 1000 ? status : 1001;
        GK_BC_REPORT(status);
        return status;
    }
    // Refit through the interpolant's own points and tangents at the
    // parameters of the given points.
    // The interpolant through np points has np - degree + 1 distinct knots
    // when open, no more than np (a closed one's list grows as before).
    GkTA<double> knots(0, nullptr, 0);
    if (np < 10000000UL)
        knots.SetDataSize(np);
    status = interpolant->GetKnots(knots, nullptr);
    GkExtent1d const I = interpolant->GetNaturalInterval();
    // At most one record a point: the buffers are taken at that number, not
    // at the growth rule's next power of two.
    GkTA<GkVector3d> recordedPoints(0, nullptr, 0), recordedTangents(0, nullptr, 0);
    GkTA<double> recordedParameters(0, nullptr, 0);
    if (np < 10000000UL) {
        recordedPoints.SetDataSize(np);
        recordedTangents.SetDataSize(np);
        recordedParameters.SetDataSize(np);
    }
    GkVector3d e[2];
    if (status == 1000)
        status = interpolant->Evaluate(I.GetMin(), 1, 0, e);
    // Kept apart because e is overwritten in the loop, while the first seed can reuse this
    // evaluation.
    GkVector3d start[2];
    double const first = I.GetMin();
    if (status == 1000) {
        start[0] = e[0];
        start[1] = e[1];
        recordedPoints.Add(e[0]);
        recordedTangents.Add(e[1]);
        recordedParameters.Add(I.GetMin());
    }
    // Covers the interior points; the two ends are recorded at the limits of the interval before
    // and after the loop. A failed status ends it and also skips the refit.
    for (unsigned long j = 1; status == 1000 && j + 1 < np; ++j) {
        // A guess for the parameter of point j. An open cubic through six points has four distinct
        // knots, so points 1 to 4 start from knots 0 to 3. When the knots run out, an even
        // fraction of the points serves instead.
        double seed = j - 1 < knots.GetSize() ? knots[j - 1] : (double)j / (double)np;
        // The point at the seed comes with its tangent: most points lie at
        // their seed, where both are recorded from this one evaluation.
        // The first seed is the first knot, the start evaluated above.
        if (std::memcmp(&seed, &first, sizeof seed) == 0) {
            e[0] = start[0];
            e[1] = start[1];
        } else {
            status = interpolant->Evaluate(seed, 1, 0, e);
        }
        if (status != 1000)
            break;
        int found = 0;
        double t = seed;
        if ((e[0] - points[j]).Length() < t6) {
            recordedPoints.Add(e[0]);
            recordedTangents.Add(e[1]);
            recordedParameters.Add(t);
            continue;
        }
        double distance = 0.0;
        // The point is not at its seed, so the nearest place on the curve is searched from there.
        status = interpolant->DropPoint(I, points[j], nullptr, t6, &seed, found, t, distance);
        // A search from a poor seed can end at a wrong place, so it is repeated over the interval
        // without one.
        if (status == 1000 && (!found || distance > t6))
            status = interpolant->DropPoint(I, points[j], nullptr, t6, nullptr, found, t, distance);
        // A point farther than the tolerance from the curve is not recorded, and the refit then
        // goes without it.
        if (status == 1000 && distance > t6)
            found = 0;
        if (status == 1000 && found) {
            status = interpolant->Evaluate(t, 1, 0, e);
            if (status == 1000) {
                recordedPoints.Add(e[0]);
                recordedTangents.Add(e[1]);
                recordedParameters.Add(t);
            }
        }
    }
    if (status == 1000)
        status = interpolant->Evaluate(I.GetMax(), 1, 1, e);
    if (status == 1000) {
        recordedPoints.Add(e[0]);
        recordedTangents.Add(e[1]);
        recordedParameters.Add(I.GetMax());
        status = GkCurve::CreateByInterpolateWithKnots(context, 3, recordedPoints, recordedTangents,
                                                       recordedParameters, curve);
    }
    // The refit no longer needs the interpolant, so it is freed here on success and failure alike.
    delete interpolant;
    if (status != 1000) {
        delete curve;
        curve = nullptr;
        GK_BC_REPORT(status);
    }
    return status;
}

// Builds the segment from three pieces: a middle piece, straight or bulged, and two fair blends
// that lead into it from the stations. Expects distinct neighbours from CreateBlend and uses just
// the directions of Ta and Tb.
long GkBlendCurve::my_two_sided_blend(const GkContext& context, const GkBlendPoint& Pa, const GkBlendPoint& Pb,
                                      const GkVector3d& Ta, const GkVector3d& Tb, double L0, double tol,
                                      GkBSplineCurve*& curve) const
{
    GkVector3d const pa = Pa.m_vPoint, pb = Pb.m_vPoint;
    // Where the middle piece cannot be made the segment falls back to the
    // straight line; the fall-back is reported, the line's status returned.
    auto line = [&]() -> long {
        GK_BC_REPORT(1001);
        long const status = GkBSplineCurve::CreateLineSegment(context, 3, pa, pb, curve, 1);
        if (status != 1000)
            GK_BC_REPORT(status);
        return status;
    };
    // Bulge and extensions are percentages of the chord: an extension of 10 on a chord of 50 gives
    // 5.
    double const e = m_dTwoSidedMiddleBulge * L0 / 100.0;
    double const ea = Pa.m_dTwoSidedExtension * L0 / 100.0;
    double const eb = Pb.m_dTwoSidedExtension * L0 / 100.0;
    GkVector3d const ua = my_unit_or_zero(Ta), ub = my_unit_or_zero(Tb);
    // W lies ahead of the start along its tangent and V lies before the end against its tangent,
    // so the middle piece can run between them.
    GkVector3d const W = pa + ea * ua;
    GkVector3d const V = pb - eb * ub;
    GkVector3d const U = V - W;
    double const Lm = U.Length();
    // With W and V together, the middle piece has no direction and the division by Lm below is not
    // possible.
    if (Lm < tol)
        return line();
    double s = 1.0;
    // Limits both setbacks together to half the distance. With ea = eb = 5 and Lm = 12, s is 0.6,
    // each setback becomes 3 and a middle line of length 6 remains.
    if (ea + eb > Lm / 2.0)
        s = (Lm / 2.0) / (ea + eb);
    GkVector3d const u = (1.0 / Lm) * U;
    GkBSplineCurve* middle = nullptr;
    long status = 1000;
    if (std::fabs(e) < 1e-12) {
        GkVector3d const Ms = W + (s * ea) * u;
        GkVector3d const Me = V - (s * eb) * u;
        if ((Ms - Me).Length() < tol)
            return line();
        status = GkBSplineCurve::CreateLineSegment(context, 3, Ms, Me, middle, 0);
    } else {
        // The double cross product is the part of the start direction perpendicular to u, so a
        // positive bulge goes to the side the curve starts out on. If the start runs along u, the
        // end direction is used, negated because the curve comes back towards the chord there.
        GkVector3d m = (u * ua) * u;
        if (m.LengthSquared() < kZeroSquared)
            m = -1.0 * ((u * ub) * u);
        if (m.LengthSquared() < kZeroSquared)
            return line();
        m.Unitize();
        // A quadratic reaches halfway from the middle of its end points to its middle control
        // point, so an offset of 2e lifts a curve from W to V by e. As the ends used below lie on
        // the legs towards A, the actual rise is somewhat larger.
        GkVector3d const A = 0.5 * (W + V) + (2.0 * e) * m;
        double const la = (A - W).Length();
        double const lb = (A - V).Length();
        if (la < 1e-12 || lb < 1e-12) {
            GK_BC_REPORT(1001);
            return 1001;
        }
        // Each end moves along its leg by the extension, but by no more than half the leg: for la
        // = 8 and ea = 5 it moves 4. So both ends stay short of A and the three control points
        // remain apart.
        GkVector3d const Ms = W + (ea < la / 2.0 ? ea : la / 2.0) * ((1.0 / la) * (A - W));
        GkVector3d const Me = V + (eb < lb / 2.0 ? eb : lb / 2.0) * ((1.0 / lb) * (A - V));
        GkTA<GkVector3d> control(0, nullptr, 0);
        control.Add(Ms);
        control.Add(A);
        control.Add(Me);
        status = GkBSplineCurve::CreateControlPointCurve(context, 3, 2, control, nullptr, 0, middle);
    }
    if (status != 1000 || !middle) {
        delete middle;
        status = status != 1000 ? status : 1001;
        GK_BC_REPORT(status);
        return status;
    }
    my_CurvesOnExit pieces;
    GkExtent1d const range = middle->GetNaturalInterval();
    GkVector3d S[4], E[4];
    // The derivatives at both ends of the middle piece become those of the outer pieces' inner
    // stations, so the pieces meet in the same direction.
    status = middle->Evaluate(range.GetMin(), 3, 0, S);
    if (status == 1000)
        status = middle->Evaluate(range.GetMax(), 3, 1, E);
    if (status != 1000) {
        delete middle;
        GK_BC_REPORT(status);
        return status;
    }
    GkBSplineCurve* startPiece = nullptr;
    GkBSplineCurve* endPiece = nullptr;
    {
        GkTA<GkVector3d> d(0, nullptr, 0);
        d.Add(S[1]);
        d.Add(S[2]);
        d.Add(S[3]);
        GkBlendPoint const Qs(S[0], d, Pa.m_lContinuity, nullptr, 1.0, 0.0, 0.0);
        GkBlendCurve start(m_eBlendType, Pa, Qs, m_lContinuity, m_dBlendScale, m_lDimension, m_dAccuracy,
                           m_lArcKnotCount, m_bLongArc, m_nFurtherOption);
        // Lets the fairing in CreateBlend choose the tangent lengths at both ends. It also
        // switches off the proportional factor, so the length Lm passed below does not scale this
        // piece.
        start.SetFairBlend(1);
        status = start.CreateBlendSegment(context, 0, 1, Lm, startPiece);
    }
    // Mirror of the start piece: here the middle's end comes first and the station second, so this
    // piece also runs in the direction of the whole curve.
    if (status == 1000) {
        GkTA<GkVector3d> d(0, nullptr, 0);
        d.Add(E[1]);
        d.Add(E[2]);
        d.Add(E[3]);
        GkBlendPoint const Qe(E[0], d, Pb.m_lContinuity, nullptr, 1.0, 0.0, 0.0);
        GkBlendCurve end(m_eBlendType, Qe, Pb, m_lContinuity, m_dBlendScale, m_lDimension, m_dAccuracy,
                         m_lArcKnotCount, m_bLongArc, m_nFurtherOption);
        end.SetFairBlend(1);
        status = end.CreateBlendSegment(context, 0, 1, Lm, endPiece);
    }
    // Handed to the holder before the status is tested, so that a failure of either outer piece
    // still frees all that were made. The order start, middle, end is the order of joining; an
    // outer piece that collapsed to nothing is left out.
    if (startPiece)
        pieces.m_aCurves.Add(startPiece);
    pieces.m_aCurves.Add(middle);
    if (endPiece)
        pieces.m_aCurves.Add(endPiece);
    if (status != 1000) {
        GK_BC_REPORT(status);
        return status;
    }
    status = GkBSplineCurve::CreateByJoining(context, pieces.m_aCurves, nullptr, curve);
    if (status != 1000) {
        curve = nullptr;
        GK_BC_REPORT(status);
    }
    return status;
}
