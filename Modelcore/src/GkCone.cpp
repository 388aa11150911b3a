#include "GkCone.h"

#include "GkAnalyticTsect.h"
#include "GkBSplineCurve.h"
#include "GkCircle.h"
#include "GkConeNetInternal.h"
#include "GkEllipse.h"
#include "GkExtent3d.h"
#include "GkObjDelete.h"
#include "GkLine.h"
#include "GkPlane.h"
#include "GkSurfOfExtrusion.h"
#include "GkTArray.h"
#include "gkgu_tsect.h"
#include "my_nurbs_srf.h"
#include "GkContext.h"
#include "gkos_error.h"
#include "gkos_math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <typeinfo>

namespace {

// A curve made for the caller's list is the list's once it is in it; one
// the list cannot take goes with the exhausted heap's exception.
void my_list_curve(GkTA<GkCurve*>* curves, GkCurve* curve)
{
    try {
        curves->Add(curve);
    } catch (...) {
        delete curve;
        throw;
    }
}

double const kPi = 3.141592653589793;
// The plane sections compare the angle between the axis and the plane's
// normal with fixed angles; they compare its cosine with these instead, and
// take the arc cosine only where the cone's own half angle is the bound.
double const kCosNearlyAlongAxis = std::sin(1e-6);  // the angle within 1e-6 of a right angle
double const kCosNearlyAcrossAxis = std::cos(1e-6); // the angle under 1e-6
double const kCosTooShallow = std::sin(0.03490658503988659); // within two degrees of a right angle

GkExtent2d my_default_cone_domain()
{
    return GkExtent2d(GkVector2d(0.0, -1234567.0), GkVector2d(360.0, 1234567.0));
}

// An angle in degrees brought into [0, 360); what rounds up to 360 is 0.
double my_Wrap360(double angle)
{
    angle = std::fmod(angle, 360.0);
    if (angle < 0.0)
        angle += 360.0;
    if (angle >= 360.0)
        angle = 0.0;
    return angle;
}

// The angle in degrees, within [0, 360), of a direction across the axis;
// an inside-out cone measures it clockwise.
double my_AngleOf(const GkCone& cone, const GkVector3d& w)
{
    GkAxis2Placement const& frame = *cone.GetPosition();
    double phi = std::atan2(w.Dot(frame.GetYAxis()), w.Dot(frame.GetXAxis())) * 180.0 / kPi;
    if (cone.GetInsideOut())
        phi = -phi;
    if (gkos_Fabs(phi) < 1e-12)
        phi = 0.0;
    if (phi < 0.0)
        phi += 360.0;
    return phi;
}

// Arcs of a circle of angles in degrees, each [lo, hi] with 0 <= lo < hi <= 360.
// An arc past the room marks the set as lost rather than dropping it quietly.
struct my_ArcSet {
    double lo[8], hi[8];
    int n = 0;
    int lost = 0;
    void Add(double a, double b)
    {
        if (!(b > a))
            return;
        if (n >= 8) {
            lost = 1;
            return;
        }
        lo[n] = a;
        hi[n] = b;
        ++n;
    }
    // [a, a + span] taken round the circle, a in [0, 360), span in (0, 360].
    void AddTurning(double a, double span)
    {
        if (a + span <= 360.0) {
            Add(a, a + span);
        } else {
            Add(a, 360.0);
            Add(0.0, a + span - 360.0);
        }
    }
};

my_ArcSet my_Common(const my_ArcSet& p, const my_ArcSet& q)
{
    my_ArcSet both;
    both.lost = p.lost || q.lost;
    for (int i = 0; i < p.n; ++i)
        for (int j = 0; j < q.n; ++j)
            both.Add(p.lo[i] > q.lo[j] ? p.lo[i] : q.lo[j], p.hi[i] < q.hi[j] ? p.hi[i] : q.hi[j]);
    return both;
}

// The angles t where the height hc + reach cos t lies within [h0, h1]: one
// arc about t = 180 or two mirrored about t = 0, cut only where the height
// passes a bound by more than the tolerance, and then exactly at the bound.
// The caller has ruled out a range of heights missing [h0, h1] altogether.
my_ArcSet my_HeightArcs(double hc, double reach, double h0, double h1, double tol)
{
    int const topCut = hc + reach > h1 + tol, bottomCut = hc - reach < h0 - tol;
    auto degrees = [](double c) { return std::acos(c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c) * 180.0 / kPi; };
    my_ArcSet kept;
    if (topCut && bottomCut) {
        double const top = degrees((h1 - hc) / reach), bottom = degrees((h0 - hc) / reach);
        kept.Add(top, bottom);
        kept.Add(360.0 - bottom, 360.0 - top);
    } else if (topCut) {
        double const top = degrees((h1 - hc) / reach);
        kept.Add(top, 360.0 - top);
    } else if (bottomCut) {
        double const bottom = degrees((h0 - hc) / reach);
        kept.Add(0.0, bottom);
        kept.Add(360.0 - bottom, 360.0);
    } else {
        kept.Add(0.0, 360.0);
    }
    return kept;
}

// The set turned by half a turn: every t becomes t + 180.
my_ArcSet my_HalfTurn(const my_ArcSet& p)
{
    my_ArcSet turned;
    turned.lost = p.lost;
    for (int i = 0; i < p.n; ++i)
        turned.AddTurning(p.lo[i] >= 180.0 ? p.lo[i] - 180.0 : p.lo[i] + 180.0, p.hi[i] - p.lo[i]);
    return turned;
}

// Hands out the pieces of the ellipse centre + major cos t m + minor sin t y
// kept in the set, t in degrees: each piece one elliptic arc within
// [0, 360] measured from m or from -m where that keeps it clear of the
// ellipse's own seam, else the two arcs on either side of the seam. Pieces
// split only by the seam t = 0 are one piece.
long my_EllipseArcs(const GkContext& context, const GkVector3d& centre, const GkVector3d& m, const GkVector3d& y,
                    double major, double minor, const my_ArcSet& kept, double tol, GkTA<GkCurve*>* curves)
{
    double lo[8], hi[8];
    int pieces = 0;
    int ending = -1, starting = -1;
    for (int i = 0; i < kept.n; ++i) {
        if (kept.hi[i] >= 360.0 && kept.lo[i] > 0.0)
            ending = i;
        if (kept.lo[i] <= 0.0 && kept.hi[i] < 360.0)
            starting = i;
    }
    for (int i = 0; i < kept.n; ++i) {
        if (ending >= 0 && starting >= 0 && i == starting)
            continue;
        lo[pieces] = kept.lo[i];
        hi[pieces] = ending >= 0 && starting >= 0 && i == ending ? 360.0 + kept.hi[starting] : kept.hi[i];
        ++pieces;
    }
    for (int i = 0; i < pieces; ++i) {
        GkVector3d mm = m, yy = y;
        double l = lo[i], h = hi[i];
        if (h > 360.0 && h - 180.0 <= 360.0 && l >= 180.0) {
            // From -m the piece keeps clear of the seam.
            mm = -1.0 * m;
            yy = -1.0 * y;
            l -= 180.0;
            h -= 180.0;
        }
        double parts[2][2] = {{l, h}, {0.0, 0.0}};
        int nparts = 1;
        if (h > 360.0) {
            parts[0][1] = 360.0;
            parts[1][1] = h - 360.0;
            nparts = 2;
        }
        // Shorter than the tolerance along its chords through its middle:
        // no piece (the whole ellipse is always one).
        auto at = [&](double t) {
            double const rad = t * kPi / 180.0;
            return major * std::cos(rad) * mm + minor * std::sin(rad) * yy;
        };
        if (h - l < 360.0 &&
            (at(0.5 * (l + h)) - at(l)).Length() + (at(h) - at(0.5 * (l + h))).Length() < tol)
            continue;
        for (int k = 0; k < nparts; ++k) {
            if (!(parts[k][1] > parts[k][0]))
                continue;
            GkCurve* arc =
                new (context) GkEllipse(centre, mm, yy, GkExtent1d(parts[k][0], parts[k][1]), major, minor, 3);
            if (!arc) {
                GK_REPORT(1006);
                return 1006;
            }
            my_list_curve(curves, arc);
        }
    }
    return 1000;
}

// The section of a cylinder (a cone of half angle 0) by a plane oblique to
// its axis, clipped exactly to the cylinder's angle and height ranges. The
// whole section is the ellipse round the point where the axis meets the
// plane, of radii r / cos(beta) along m (the axis' direction within the
// plane) and r across it; measured on the ellipse from m, the angle t about
// the axis is that of m's radial part plus or minus t, and the height is the
// centre's plus r tan(beta) cos(t). So both ranges keep arcs of the ellipse
// in closed form: the heights one arc about t = 180 or two mirrored about
// t = 0, the angles one arc. Each piece is handed out as one elliptic arc
// within [0, 360], measured from m or from -m where that keeps it clear of
// the ellipse's own seam, else as the two arcs on either side of the seam.
// A piece shorter than the tolerance (the plane touching an end circle or a
// boundary ruling) is none. Over the whole turn the ellipse keeps the sense
// n x m; over part of it an arc runs as the angles do.
long my_CylinderSection(const GkContext& context, const GkCone& cylinder, const GkVector3d& n, double cosBeta,
                        const GkVector3d& o, double tol, GkTA<GkCurve*>* curves)
{
    GkAxis2Placement const& frame = *cylinder.GetPosition();
    GkVector3d const a = frame.GetZAxis(), base = frame.GetOrigin();
    GkVector3d const xa = frame.GetXAxis(), ya = frame.GetYAxis();
    GkExtent2d const step = cylinder.GetSTEPUVDomain();
    double const r = cylinder.GetBotRadius(), h0 = step.m_vMin.y, h1 = step.m_vMax.y;
    double const a0 = step.m_vMin.x, a1 = step.m_vMax.x;
    // The radial direction of m (t = 0 on the ellipse, its highest point).
    GkVector3d w0 = (cosBeta * a) - n;
    double const sinBeta = w0.Length();
    if (!(sinBeta > 1e-300))
        return 1000;
    w0 = w0 / sinBeta;
    GkVector3d m = sinBeta * a + cosBeta * w0;
    m.Unitize();
    double const hc = (o - base).Dot(n) / cosBeta, reach = r * sinBeta / cosBeta;
    double const major = r / cosBeta;
    GkVector3d const centre = base + hc * a;
    if (hc + reach < h0 - tol || hc - reach > h1 + tol)
        return 1000;
    my_ArcSet kept = my_HeightArcs(hc, reach, h0, h1, tol);
    GkVector3d y = n * m;
    double const sweep = a1 - a0;
    if (sweep < 360.0 - 1e-9) {
        // Turn the ellipse with the angles: t = u - (the angle of w0).
        double const sense = cylinder.GetInsideOut() ? -1.0 : 1.0;
        GkVector3d const ahead = (-w0.Dot(ya)) * xa + w0.Dot(xa) * ya;
        if (sense * y.Dot(ahead) < 0.0)
            y = -1.0 * y;
        double const start = my_Wrap360(a0 - my_AngleOf(cylinder, w0));
        my_ArcSet angles;
        angles.AddTurning(start, sweep);
        kept = my_Common(kept, angles);
    }
    return my_EllipseArcs(context, centre, m, y, major, r, kept, tol, curves);
}

// The angles t of the ellipse p + major cos t m + minor sin t w within the
// cylinder's STEP domain, for p on the axis and w across it, the ellipse on
// the cylinder: the height is p's plus major (m.a) cos t, and the radial
// direction turns with t from m's radial part, forwards or backwards
// with the angles as w leads or trails it.
my_ArcSet my_ArcsOnCylinder(const GkCone& cylinder, const GkVector3d& p, const GkVector3d& m, const GkVector3d& w,
                            double major, double tol)
{
    GkAxis2Placement const& frame = *cylinder.GetPosition();
    GkVector3d const a = frame.GetZAxis(), xa = frame.GetXAxis(), ya = frame.GetYAxis();
    GkExtent2d const step = cylinder.GetSTEPUVDomain();
    double const along = major * m.Dot(a), hc = (p - frame.GetOrigin()).Dot(a);
    double const reach = gkos_Fabs(along);
    my_ArcSet kept;
    if (hc + reach < step.m_vMin.y - tol || hc - reach > step.m_vMax.y + tol)
        return kept;
    kept = my_HeightArcs(hc, reach, step.m_vMin.y, step.m_vMax.y, tol);
    if (along < 0.0)
        kept = my_HalfTurn(kept); // the height peaks at t = 180
    double const sweep = step.m_vMax.x - step.m_vMin.x;
    if (sweep < 360.0 - 1e-9) {
        GkVector3d q = m - m.Dot(a) * a;
        q.Unitize();
        double const sense = cylinder.GetInsideOut() ? -1.0 : 1.0;
        GkVector3d const ahead = (-q.Dot(ya)) * xa + q.Dot(xa) * ya;
        double const angle = my_AngleOf(cylinder, q);
        double start = sense * w.Dot(ahead) < 0.0 ? angle - step.m_vMax.x : step.m_vMin.x - angle;
        start = my_Wrap360(start);
        my_ArcSet angles;
        angles.AddTurning(start, sweep);
        kept = my_Common(kept, angles);
    }
    return kept;
}

// Two cylinders of one radius r whose axes meet at p: a point at the
// distance r from both axes has the same height along both up to the sign,
// (x - p).a1 = +-(x - p).a2, so the cylinders meet in their sections by the
// two planes through p bisecting the axes' angles. The plane holding
// a1 + s a2 (s = +-1) cuts both in one ellipse, centre p, radius r across
// both axes along w = a1 x a2 / |a1 x a2| and 2 r / |a1 - s a2| along
// m = (a1 + s a2) / |a1 + s a2|; the two ellipses cross at p +- r w, where
// the cylinders touch. Each is clipped to both cylinders' domains in closed
// form, as a plane section is. Only where the radii agree and the axes meet
// within the tolerance, at an angle clear of parallel, is done set; the rest
// is left to the general intersector, with nothing made.
long my_CrossedCylinders(const GkContext& context, const GkCone& one, const GkCone& two, double tol, int& done,
                         GkTA<GkCurve*>* curves)
{
    done = 0;
    GkAxis2Placement const &f1 = *one.GetPosition(), &f2 = *two.GetPosition();
    GkVector3d a1 = f1.GetZAxis(), a2 = f2.GetZAxis();
    a1.Unitize();
    a2.Unitize();
    GkVector3d w = a1 * a2;
    double const sine = w.Length();
    double const r1 = one.GetBotRadius(), r2 = two.GetBotRadius();
    // Nearly parallel axes leave the meeting point, and the ellipses' long
    // axes, ill determined.
    if (!(sine >= 0.02) || gkos_Fabs(r1 - r2) > tol || !(r1 > tol))
        return 1000;
    w = w / sine;
    double const c = a1.Dot(a2);
    GkVector3d const d = f2.GetOrigin() - f1.GetOrigin();
    double const e1 = d.Dot(a1), e2 = d.Dot(a2), den = sine * sine;
    GkVector3d const p1 = f1.GetOrigin() + ((e1 - c * e2) / den) * a1;
    GkVector3d const p2 = f2.GetOrigin() + ((c * e1 - e2) / den) * a2;
    if (!((p1 - p2).Length() <= tol))
        return 1000; // skew axes
    GkVector3d const p = 0.5 * (p1 + p2);
    double const r = 0.5 * (r1 + r2);
    unsigned long const first = curves->GetSize();
    for (int k = 0; k < 2; ++k) {
        double const s = k == 0 ? 1.0 : -1.0;
        GkVector3d m = a1 + s * a2;
        m.Unitize();
        double const major = 2.0 * r / (a1 - s * a2).Length();
        my_ArcSet const kept =
            my_Common(my_ArcsOnCylinder(one, p, m, w, major, tol), my_ArcsOnCylinder(two, p, m, w, major, tol));
        long const status = kept.lost ? 1000 : my_EllipseArcs(context, p, m, w, major, r, kept, tol, curves);
        if (status != 1000 || kept.lost) {
            for (unsigned long i = first; i < curves->GetSize(); ++i)
                delete (*curves)[i];
            curves->SetSize(first);
            if (status != 1000)
                GK_REPORT(status);
            return status;
        }
    }
    done = 1;
    return 1000;
}

int my_AngleInRange(const GkCone& cone, const GkVector3d& w)
{
    GkExtent2d const domain = cone.GetSTEPUVDomain();
    double const phi = my_AngleOf(cone, w);
    double const eps = 1e-9;
    return (phi >= domain.m_vMin.x - eps && phi <= domain.m_vMax.x + eps) ||
                   (phi + 360.0 >= domain.m_vMin.x - eps && phi + 360.0 <= domain.m_vMax.x + eps)
               ? 1
               : 0;
}

// A ruling from one end of the height range to the other, parameter [0, 1].
long my_AddSegment(const GkContext& context, const GkVector3d& from, const GkVector3d& to, GkTA<GkCurve*>* curves)
{
    GkVector3d dir = to - from;
    double const length = dir.Length();
    if (length < 1e-12) {
        GK_REPORT(1001);
        return 1001;
    }
    GkLine* line = new (context) GkLine(from, dir / length, GkExtent1d(0.0, 1.0), length, 3);
    if (!line) {
        GK_REPORT(1006);
        return 1006;
    }
    my_list_curve(curves, line);
    return 1000;
}

// The ruling as a plain degree-1 B-spline over the height range, its
// parameter still the height.
long my_PlainRuling(const GkContext& context, const GkBSplineCurve& ruling, const GkExtent1d& heights,
                    GkBSplineCurve*& out)
{
    out = nullptr;
    GkVector3d start, end;
    long status = ruling.EvaluatePoint(heights.GetMin(), start);
    if (status == 1000)
        status = ruling.EvaluatePoint(heights.GetMax(), end);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = GkBSplineCurve::CreateLineSegment(context, 3, start, end, out, 0);
    if (status == 1000 && !out)
        status = 1006;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = out->EditParameterization(heights);
    if (status != 1000) {
        delete out;
        out = nullptr;
        GK_REPORT(status);
    }
    return status;
}

// The box of the frustum over the whole STEP height range: the boxes of its two
// end circles (every angle), which hold the whole frustum.
GkExtent3d my_FrustumBox(const GkCone& cone)
{
    GkAxis2Placement const& frame = *cone.GetPosition();
    GkVector3d const a = frame.GetZAxis(), o = frame.GetOrigin();
    GkExtent2d const step = cone.GetSTEPUVDomain();
    double const t = std::tan(cone.GetHalfAngle() * kPi / 180.0);
    GkExtent3d box;
    double const heights[2] = {step.m_vMin.y, step.m_vMax.y};
    for (int i = 0; i < 2; ++i) {
        GkVector3d const c = o + heights[i] * a;
        double const rho = gkos_Fabs(cone.GetBotRadius() + t * heights[i]);
        GkVector3d const reach(rho * gkos_Sqrt(gkos_Fabs(1.0 - a.x * a.x)), rho * gkos_Sqrt(gkos_Fabs(1.0 - a.y * a.y)),
                               rho * gkos_Sqrt(gkos_Fabs(1.0 - a.z * a.z)));
        GkVector3d const lo = c - reach, hi = c + reach;
        if (i == 0) {
            box.m_vMin = lo;
            box.m_vMax = hi;
        } else {
            box.m_vMin =
                GkVector3d(lo.x < box.m_vMin.x ? lo.x : box.m_vMin.x, lo.y < box.m_vMin.y ? lo.y : box.m_vMin.y,
                           lo.z < box.m_vMin.z ? lo.z : box.m_vMin.z);
            box.m_vMax =
                GkVector3d(hi.x > box.m_vMax.x ? hi.x : box.m_vMax.x, hi.y > box.m_vMax.y ? hi.y : box.m_vMax.y,
                           hi.z > box.m_vMax.z ? hi.z : box.m_vMax.z);
        }
    }
    return box;
}

int my_BoxesApart(const GkExtent3d& a, const GkExtent3d& b, double grow)
{
    return a.m_vMax.x < b.m_vMin.x - grow || b.m_vMax.x + grow < a.m_vMin.x || a.m_vMax.y < b.m_vMin.y - grow ||
                   b.m_vMax.y + grow < a.m_vMin.y || a.m_vMax.z < b.m_vMin.z - grow || b.m_vMax.z + grow < a.m_vMin.z
               ? 1
               : 0;
}

} // namespace

// ---- construction ---------------------------------------------------------------

GkCone::GkCone(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis, double bottomRadius,
               double halfAngle, int swapUV, int insideOut)
    : GkSurfOfRevolution(nullptr, origin, xAxis, yAxis, my_default_cone_domain(), swapUV),
      m_dBottomRadius(bottomRadius), m_dHalfAngle(halfAngle), m_bInsideOut(insideOut)
{
    // A cone narrowing upwards has a negative half angle; only a flat or
    // inverted one (|angle| >= 90) is refused.
    GK_ASSERT(gkos_Fabs(halfAngle) < 90.0);
    GkContext const* context = GetContext();
    if (!context) {
        GK_REPORT(1006);
        return;
    }
    GkBSplineCurve* generator = nullptr;
    long const status = CreateGeneratorFromAngle(*context, 0.0, generator);
    if (status != 1000) {
        GK_REPORT(status);
        return;
    }
    m_pGenerator = generator;
}

GkCone::GkCone(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis, double bottomRadius,
               double topRadius, double startAngle, double endAngle, double height, int swapUV, int insideOut,
               int makeNurbsFromGenerator)
    : GkSurfOfRevolution(nullptr, origin, xAxis, yAxis,
                         GkExtent2d(GkVector2d(startAngle, 0.0), GkVector2d(endAngle, height)), swapUV),
      m_dBottomRadius(bottomRadius), m_dHalfAngle(0.0), m_bInsideOut(insideOut)
{
    m_bMakeNurbsFromGenerator = makeNurbsFromGenerator;
    if (gkos_Fabs(topRadius - bottomRadius) > 1e-12)
        m_dHalfAngle = std::atan2(topRadius - bottomRadius, height) * 180.0 / kPi;
    GkContext const* context = GetContext();
    if (!context) {
        GK_REPORT(1006);
        return;
    }
    GkBSplineCurve* generator = nullptr;
    if (CreateGeneratorFromAngle(*context, 0.0, generator) != 1000) {
        GK_REPORT(1001);
        return;
    }
    m_pGenerator = generator;
}

GkCone::GkCone(const GkCone& other)
    : GkSurfOfRevolution(other), m_dBottomRadius(other.m_dBottomRadius), m_dHalfAngle(other.m_dHalfAngle),
      m_bInsideOut(other.m_bInsideOut)
{
}

GkCone::~GkCone() {}

// ---- object protocol ------------------------------------------------------------

long GkCone::GetType() const
{
    return 15012;
}

int GkCone::IsKindOf(long id) const
{
    return id == 15012 ? 1 : GkSurfOfRevolution::IsKindOf(id);
}

void GkCone::Dump() const
{
    char text[256];
    snprintf(text, sizeof text,
             "\nGkCone = Bottom Radius = %16.16lf, Top Radius = %16.16lf, Swap UV = %1d, lfTransform - \n",
             m_dBottomRadius, GetTopRadius(), m_bSwapUV);
    gkos_WriteBuffer(text);
    GkSurfOfRevolution::Dump();
}

// ---- canonical data -----------------------------------------------------------------

long GkCone::GetCanonical(GkAxis2Placement& placement, double& radius, double& halfAngle) const
{
    placement = m_Placement;
    radius = m_dBottomRadius;
    halfAngle = m_dHalfAngle;
    return 1000;
}

// Heights run over the STEP v range, whatever its lower bound.
double GkCone::GetHeight() const
{
    return m_STEPDomain.m_vMax.y - m_STEPDomain.m_vMin.y;
}

double GkCone::GetTopRadius() const
{
    return m_dBottomRadius + std::tan(m_dHalfAngle * kPi / 180.0) * GetHeight();
}

GkExtent1d GkCone::GetLinearParamExtent(GkSurfParamType* dir) const
{
    GkExtent2d const natural = GetNaturalUVDomain();
    if (dir)
        *dir = m_bSwapUV ? 0 : 1;
    return m_bSwapUV ? GkExtent1d(natural.m_vMin.x, natural.m_vMax.x) : GkExtent1d(natural.m_vMin.y, natural.m_vMax.y);
}

// The STEP domain is never swapped: with the flag set this is the angle range.
GkExtent1d GkCone::GetSTEPLinearParamExtent(GkSurfParamType* dir) const
{
    if (dir)
        *dir = m_bSwapUV ? 0 : 1;
    return m_bSwapUV ? GkExtent1d(m_STEPDomain.m_vMin.x, m_STEPDomain.m_vMax.x)
                     : GkExtent1d(m_STEPDomain.m_vMin.y, m_STEPDomain.m_vMax.y);
}

int GkCone::GetInsideOut() const
{
    return m_bInsideOut;
}

int GkCone::IsCylinder() const
{
    return gkos_Fabs(m_dHalfAngle) < 1e-12 ? 1 : 0;
}

// ---- operations of the cone's geometry --------------------------------------------

long GkCone::AdjustSTEPUVDomain(const GkExtent2d& domain)
{
    if (domain.IsContainedBy(m_STEPDomain) && m_STEPDomain.IsContainedBy(domain))
        return 1000;
    m_STEPDomain = domain;
    long const status = MakeNurb();
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

namespace {

// The angle in degrees, within [0, 360), by which the net turns from one
// point to another about its turning axis through C.
double my_NetTurn(const GkVector3d& c, const GkVector3d& axis, const GkVector3d& from, const GkVector3d& to)
{
    GkVector3d a = from - c, b = to - c;
    a = a - a.Dot(axis) * axis;
    b = b - b.Dot(axis) * axis;
    double phi = std::atan2((a * b).Dot(axis), a.Dot(b)) * 180.0 / kPi;
    if (phi < 0.0)
        phi += 360.0;
    return phi;
}

// The circle parameter at the turn GOAL (degrees) of a net whose circle
// direction is SWEEP degrees of quadratic arcs, one per knot span, each
// turning alike; 0 when the knots are not such spans. The knots are the
// distinct ones GetKnots hands out (a knot within 1e-12 of the last one kept
// is the same), read from the record in place: the answer is asked for at
// every foot on the net.
int my_ArcParam(const GkBSplineSurface& net, GkSurfParamType dir, double goal, double sweep, double& param)
{
    qd_surface const* const s = static_cast<qd_surface const*>(net.GetQdNurbPointer());
    qd_knotvector const* const kv = !s ? nullptr : dir == GK_SURF_PARAM_U ? s->knotvector_u : s->knotvector_v;
    if (!kv || !kv->knots || kv->last < 0)
        return 0;
    double const* const all = kv->knots;
    // The distinct knot of index K, counting from 0; the count of distinct
    // knots is handed out when K is past them.
    auto distinct = [&](unsigned long k, double& knot) {
        double kept = all[0];
        unsigned long n = 0;
        for (int j = 1; j <= kv->last; ++j) {
            if (std::fabs(kept - all[j]) < 1e-12)
                continue;
            if (n == k)
                break;
            kept = all[j];
            ++n;
        }
        knot = kept;
        return n;
    };
    double last = 0.0;
    unsigned long const spans = distinct((unsigned long)-1, last);
    if (spans < 1)
        return 0;
    double const span = sweep / spans;
    if (!(span > 0.0) || !(span < 180.0) || !(goal >= 0.0) || !(goal <= sweep))
        return 0;
    if (goal == 0.0) {
        param = all[0];
        return 1;
    }
    if (goal == sweep) {
        param = last;
        return 1;
    }
    unsigned long i = (unsigned long)(goal / span);
    if (i >= spans)
        i = spans - 1;
    double k0 = 0.0, k1 = 0.0;
    distinct(i, k0);
    distinct(i + 1, k1);
    if (!(k1 > k0))
        return 0;
    double const half = 0.25 * span * kPi / 180.0;
    double const psi = 0.5 * (goal - (i + 0.5) * span) * kPi / 180.0;
    double t = 0.5 * (1.0 + std::tan(psi) / std::tan(half));
    if (t < 0.0)
        t = 0.0;
    if (t > 1.0)
        t = 1.0;
    param = t == 1.0 ? k1 : k0 + t * (k1 - k0);
    return 1;
}

} // namespace

// The height maps linearly onto the ruling parameter; the circle parameter
// is found on the net's own circle, whose turning angle grows with it.
long GkCone::ConvertUVFromSTEPToNURBS(const GkVector2d& stepUV, GkVector2d& nurbsUV) const
{
    long status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkExtent2d const natural = GetNaturalUVDomain();
    GkExtent2d const& step = m_STEPDomain;
    double const du = step.m_vMax.x - step.m_vMin.x, dv = step.m_vMax.y - step.m_vMin.y;
    if (!(du > 0.0) || !(dv > 0.0)) {
        GK_REPORT(1001);
        return 1001;
    }
    double const fu = (stepUV.x - step.m_vMin.x) / du, fv = (stepUV.y - step.m_vMin.y) / dv;
    // c: circle coordinate range, r: ruling coordinate.
    double const c0 = m_bSwapUV ? natural.m_vMin.y : natural.m_vMin.x;
    double const c1 = m_bSwapUV ? natural.m_vMax.y : natural.m_vMax.x;
    double const r0 = m_bSwapUV ? natural.m_vMin.x : natural.m_vMin.y;
    double const r1 = m_bSwapUV ? natural.m_vMax.x : natural.m_vMax.y;
    double const vm = r0 + fv * (r1 - r0);
    auto at = [&](double c) { return m_bSwapUV ? GkVector2d(vm, c) : GkVector2d(c, vm); };
    double nu = c0 + fu * (c1 - c0);
    GkVector3d target, start;
    status = EvaluateSTEPPoint(stepUV, target);
    if (status == 1000)
        status = EvaluatePoint(at(c0), start);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const c = m_Placement.GetOrigin();
    GkVector3d const axis = m_bInsideOut ? -1.0 * m_Placement.GetZAxis() : m_Placement.GetZAxis();
    GkVector3d const rel = start - c;
    double const radius = (rel - rel.Dot(axis) * axis).Length();
    if (radius > 1e-12 * (1.0 + rel.Length())) {
        double goal = my_NetTurn(c, axis, start, target);
        if (goal > du + 1e-6 && 360.0 - goal < 1e-6)
            goal = 0.0; // a rounding short of the start
        if (goal < 1e-9 && fu > 0.5 && du >= 360.0 - 1e-9)
            goal = du; // the seam, reached from the end of the turn
        if (goal > du + 1e-6) {
            GK_REPORT(1001);
            return 1001;
        }
        // The net's circle is quadratic arcs of equal turn over its knot
        // spans: within a span the tangent of half the angle from the span's
        // middle grows linearly with the parameter. The answer is taken only
        // when the net turns to it at the goal; any other net is searched.
        // The net's turn at a parameter: a whole turn where the far half of
        // the net comes round to the start again.
        auto turnAt = [&](double param, double& turn) {
            GkVector3d p;
            long const evaluated = EvaluatePoint(at(param), p);
            if (evaluated != 1000) {
                GK_REPORT(evaluated);
                return evaluated;
            }
            turn = my_NetTurn(c, axis, start, p);
            if (turn > 360.0 - 1e-9 && param > 0.5 * (c0 + c1))
                turn = 360.0;
            return 1000L;
        };
        double guess = 0.0;
        if (my_ArcParam(*this, m_bSwapUV ? GK_SURF_PARAM_V : GK_SURF_PARAM_U, goal, du, guess)) {
            // At the net's first parameter the point is the start itself,
            // turned by nothing.
            double turn = 0.0;
            status = guess == c0 ? 1000 : turnAt(guess, turn);
            if (status != 1000)
                return status;
            if (turn < 1e-9 && guess > 0.5 * (c0 + c1) && du >= 360.0 - 1e-9)
                turn = du; // the seam, as the way back reads it
            if (gkos_Fabs(turn - goal) <= 1e-12 * (1.0 + goal)) {
                nurbsUV = at(guess);
                return 1000;
            }
        }
        double lo = c0, hi = c1;
        int i = 0;
        // A goal a rounding past the end of a partial turn raises the lower
        // bound at every halving while the net's turn there is plainly short
        // of it. The search presumes the turn grows with the parameter, so
        // once the turn at the last of those bounds is seen to be short by
        // far more than the rounding of a turn (of the goal, and of points
        // this far from the origin on a circle this small), the bounds
        // before it are too: the search goes on from there through the very
        // same bounds.
        if (goal > du) {
            double const plain = 1e-10 * (1.0 + goal + (c.Length() + rel.Length()) / radius * 180.0 / kPi);
            double skip = lo;
            int steps = 0;
            while (steps < 200 && hi - skip > 1e-15 * (1.0 + gkos_Fabs(skip))) {
                double const mid = 0.5 * (skip + hi);
                if (du * (hi - mid) / (c1 - c0) < 100.0 * plain)
                    break;
                skip = mid;
                ++steps;
            }
            double turn = 0.0;
            if (steps > 0 && turnAt(skip, turn) == 1000 && turn < goal - plain) {
                lo = skip;
                i = steps;
            }
        }
        for (; i < 200 && hi - lo > 1e-15 * (1.0 + gkos_Fabs(lo)); ++i) {
            double const mid = 0.5 * (lo + hi);
            double turn = 0.0;
            status = turnAt(mid, turn);
            if (status != 1000)
                return status;
            if (turn < goal)
                lo = mid;
            else
                hi = mid;
        }
        nu = 0.5 * (lo + hi);
    }
    nurbsUV = at(nu);
    return 1000;
}

long GkCone::ConvertUVFromNURBSToSTEP(const GkVector2d& nurbsUV, GkVector2d& stepUV) const
{
    long status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkExtent2d const natural = GetNaturalUVDomain();
    GkExtent2d const& step = m_STEPDomain;
    double const c0 = m_bSwapUV ? natural.m_vMin.y : natural.m_vMin.x;
    double const c1 = m_bSwapUV ? natural.m_vMax.y : natural.m_vMax.x;
    double const r0 = m_bSwapUV ? natural.m_vMin.x : natural.m_vMin.y;
    double const r1 = m_bSwapUV ? natural.m_vMax.x : natural.m_vMax.y;
    double const cu = m_bSwapUV ? nurbsUV.y : nurbsUV.x, rv = m_bSwapUV ? nurbsUV.x : nurbsUV.y;
    if (!(c1 > c0) || !(r1 > r0)) {
        GK_REPORT(1001);
        return 1001;
    }
    // The height is exact from the linear map; the angle is the net's turn.
    stepUV.y = step.m_vMin.y + (rv - r0) / (r1 - r0) * (step.m_vMax.y - step.m_vMin.y);
    stepUV.x = step.m_vMin.x + (cu - c0) / (c1 - c0) * (step.m_vMax.x - step.m_vMin.x);
    GkVector3d start, p;
    status = EvaluatePoint(m_bSwapUV ? GkVector2d(rv, c0) : GkVector2d(c0, rv), start);
    if (status == 1000)
        status = EvaluatePoint(nurbsUV, p);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const c = m_Placement.GetOrigin();
    GkVector3d const axis = m_bInsideOut ? -1.0 * m_Placement.GetZAxis() : m_Placement.GetZAxis();
    GkVector3d const rel = p - c;
    if ((rel - rel.Dot(axis) * axis).Length() <= 1e-12 * (1.0 + rel.Length()))
        return 1000; // on the axis: any angle will do, the linear one is kept
    double turn = my_NetTurn(c, axis, start, p);
    if (turn > 360.0 - 1e-9 && cu > 0.5 * (c0 + c1))
        turn = 360.0;
    if (turn < 1e-9 && cu > 0.5 * (c0 + c1) && step.m_vMax.x - step.m_vMin.x >= 360.0 - 1e-9)
        turn = 360.0;
    stepUV.x = step.m_vMin.x + turn;
    return 1000;
}

long GkCone::Copy(const GkContext& context, GkSurface*& copy) const
{
    copy = new (context) GkCone(*this);
    if (!copy) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

long GkCone::CreateOffsetSurface(const GkContext& context, double distance, double tolerance,
                                 GkTA<GkSurface*>& results) const
{
    results.RemoveAll();
    long status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkExtent2d const natural = GetNaturalUVDomain();
    GkVector2d const a = natural.Evaluate(0.0, 0.0);
    GkVector2d const b = m_bSwapUV ? natural.Evaluate(1.0, 0.0) : natural.Evaluate(0.0, 1.0);
    GkVector2d const m = m_bSwapUV ? natural.Evaluate(0.5, 0.0) : natural.Evaluate(0.0, 0.5);
    GkVector3d pa, pb, n;
    status = EvaluatePoint(a, pa);
    if (status == 1000)
        status = EvaluateNormal(m, 1, 1, n);
    if (status == 1000)
        status = EvaluatePoint(b, pb);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const qa = pa + distance * n, qb = pb + distance * n;
    GkVector3d const c = m_Placement.GetOrigin();
    GkVector3d const axis = m_bInsideOut ? -1.0 * m_Placement.GetZAxis() : m_Placement.GetZAxis();
    double da = 0.0, db = 0.0;
    status = gkgu_LinePointDistance(c, axis, qa, da);
    if (status == 1000)
        status = gkgu_LinePointDistance(c, axis, qb, db);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (da < tolerance && db < tolerance)
        return 1000; // the offset collapses onto the axis
    GkBSplineCurve* ruling = nullptr;
    // A plain B-spline ruling: the revolution builder re-times the circles of
    // an analytic line by arc length.
    status = GkBSplineCurve::CreateLineSegment(context, 3, qa, qb, ruling, 0);
    if (status == 1000 && !ruling)
        status = 1006;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkObjDelete dropRuling(ruling);
    GkBSplineSurface* swept = nullptr;
    status = GkBSplineSurface::CreateSurfOfRevolution(context, ruling, c, axis, GetEndAngleDeg() - GetStartAngleDeg(),
                                                      swept, m_bSwapUV);
    if (status == 1000 && !swept)
        status = 1006;
    if (status != 1000) {
        delete swept;
        GK_REPORT(status);
        return status;
    }
    GkObjDelete dropSwept(swept);
    status = swept->Reparameterize(natural);
    GkSurface* offset = nullptr;
    if (status == 1000)
        status = swept->CopyAndAddAnalytics(context, offset);
    if (status == 1000 && !offset)
        status = 1006;
    if (status != 1000) {
        delete offset;
        GK_REPORT(status);
        return status;
    }
    results.Add(offset);
    return 1000;
}

long GkCone::GlobalSurfaceIntersect(const GkContext& context, const GkExtent2d& uvBox, const GkSurface& other,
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
    else if (type == 15012 || type == 15013)
        status = IntersectWithCone(context, uvBox, static_cast<const GkCone&>(other), otherBox, useEdges, tolerance,
                                   angle, fallback, curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    else if (type == 15014 || type == 15020)
        status = static_cast<const GkSurfOfRevolution&>(other).IntersectWithCone(
            context, otherBox, *this, uvBox, swapped, tolerance, angle, fallback, curves, otherUVCurves, uvCurves,
            curveTypes, curveValues);
    else if (type == 15030 && IsCylinder())
        status = static_cast<const GkSurfOfExtrusion&>(other).IntersectWithCylinder(
            context, otherBox, *this, uvBox, swapped, tolerance, angle, fallback, curves, otherUVCurves, uvCurves,
            curveTypes, curveValues);
    else
        chosen = 0; // a true cone with an extrusion goes to the general intersector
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

long GkCone::IntersectWithPlane(const GkContext& context, const GkExtent2d& uvBox, const GkPlane& other,
                                const GkExtent2d& otherBox, const int* useEdges, const double* tolerance,
                                const double* angle, int& count, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
                                GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes,
                                GkTA<double>* curveValues) const
{
    (void)useEdges, (void)angle, (void)uvBox;
    count = 0;
    if (!curves) {
        GK_REPORT(1001);
        return 1001;
    }
    my_EmptyLists(curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    double const tol = tolerance ? *tolerance : 1e-6;
    GkAxis2Placement const& frame = *other.GetPosition();
    GkVector3d n = frame.GetZAxis();
    GkVector3d const a = m_Placement.GetZAxis();
    GkVector3d const o = frame.GetOrigin();
    if (other.IsBounded()) {
        // A bounded plane that misses the frustum's box, grown by the
        // tolerance, meets nothing of it.
        GkExtent3d planeBox;
        long const status = other.CalculateClosedFormBox(otherBox, planeBox);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (my_BoxesApart(my_FrustumBox(*this), planeBox, tolerance ? *tolerance : 1e-24))
            return 1000;
    }
    double const h0 = m_STEPDomain.m_vMin.y, h1 = m_STEPDomain.m_vMax.y;
    // A cylinder's slope is its zero half angle itself (as the tangent would
    // give it, sign and all), without the call.
    double const slope = m_dHalfAngle * kPi / 180.0;
    double const t = m_dHalfAngle == 0.0 ? slope : std::tan(slope);
    int const cylinder = IsCylinder();
    GkVector3d const base = m_Placement.GetOrigin();
    GkVector3d const c = base + h0 * a, top = base + h1 * a; // the ends of the height range
    double const r = m_dBottomRadius + t * h0, rt = m_dBottomRadius + t * h1;
    double cosBeta = a.Dot(n);
    if (cosBeta < 0.0) {
        n = -1.0 * n;
        cosBeta = -cosBeta;
    }
    double const d = (c - o).Dot(n);
    GkTsectCurveType type = 1;
    if (cosBeta < kCosNearlyAlongAxis) {
        // The plane is parallel to the axis: rulings.
        GkVector3d const k = a * n;
        if (cylinder) {
            if (gkos_Fabs(d) > r + tol)
                return 1000;
            GkVector3d foots[2];
            int nfoot = 0;
            if (gkos_Fabs(d) > r - tol) {
                foots[nfoot++] = d > 0.0 ? -1.0 * n : n;
                type = 2;
            } else {
                GkVector3d const p = -d * n;
                double const w = gkos_Sqrt(r * r - d * d);
                foots[nfoot++] = p + w * k;
                foots[nfoot++] = p - w * k;
            }
            for (int i = 0; i < nfoot; ++i) {
                GkVector3d dir = foots[i];
                if (!my_AngleInRange(*this, dir))
                    continue;
                if (type == 2)
                    dir = r * dir;
                long const status = my_AddSegment(context, c + dir, top + dir, curves);
                if (status != 1000)
                    return status;
            }
        } else {
            if (gkos_Fabs(d) > 1e-12) {
                count = 1; // a hyperbola: left to the general intersector
                return 1000;
            }
            GkVector3d const sides[2] = {-1.0 * k, k};
            for (int i = 0; i < 2; ++i) {
                if (!my_AngleInRange(*this, sides[i]))
                    continue;
                long const status = my_AddSegment(context, c + r * sides[i], top + rt * sides[i], curves);
                if (status != 1000)
                    return status;
            }
        }
    } else if (cosBeta > kCosNearlyAcrossAxis) {
        // Perpendicular to the axis: the parallel circle at the plane's height.
        double const h = (o - base).Dot(a);
        if (h < h0 - tol || h > h1 + tol)
            return 1000;
        double const radius = m_dBottomRadius + t * h;
        GkCurve* curve = nullptr;
        if (radius < 1e-12)
            curve = my_PointCurve(context, base + h * a);
        else
            // An inside-out cone turns clockwise about its axis: its angles run
            // from X towards -Y, and so must the circle's, or a part turn
            // comes back as its mirror image.
            curve = new (context) GkCircle(base + h * a, m_Placement.GetXAxis(),
                                           m_bInsideOut ? -1.0 * m_Placement.GetYAxis() : m_Placement.GetYAxis(),
                                           GkExtent1d(m_STEPDomain.m_vMin.x, m_STEPDomain.m_vMax.x), radius, 3);
        if (!curve) {
            GK_REPORT(1006);
            return 1006;
        }
        my_list_curve(curves, curve);
    } else if (cylinder) {
        // Oblique to a cylinder's axis: the ellipse, or its arcs within the
        // cylinder's ranges, whatever the inclination.
        long const status = my_CylinderSection(context, *this, n, cosBeta, o, tol, curves);
        if (status != 1000)
            return status;
    } else {
        if (std::acos(cosBeta > 1.0 ? 1.0 : cosBeta) >= kPi / 2.0 - gkos_Fabs(m_dHalfAngle * kPi / 180.0)) {
            count = 1; // parabola or hyperbola
            return 1000;
        }
        double const a0 = m_STEPDomain.m_vMin.x, a1 = m_STEPDomain.m_vMax.x;
        if (cosBeta < kCosTooShallow) {
            count = 1; // too near parallel to the axis for a well-shaped ellipse
            return 1000;
        }
        GkVector3d k = a * (a * n);
        k.Unitize();
        // Where the plane cuts the two rulings in the plane of the axis and n.
        GkVector3d const p1 = base + (m_dBottomRadius * -1.0) * k, q1 = t * -1.0 * k + a;
        GkVector3d const p2 = base + m_dBottomRadius * k, q2 = t * k + a;
        double const den1 = q1.Dot(n), den2 = q2.Dot(n);
        if (gkos_Fabs(den1) < 1e-12 || gkos_Fabs(den2) < 1e-12) {
            count = 1;
            return 1000;
        }
        double const s1 = (o - p1).Dot(n) / den1, s2 = (o - p2).Dot(n) / den2;
        GkVector3d const e1 = p1 + s1 * q1, e2 = p2 + s2 * q2;
        // The ellipse reaches the heights s1 and s2 at its two ends: it must lie
        // within the height range, or it is left to the general intersector.
        double const lo = s1 < s2 ? s1 : s2, hi = s1 < s2 ? s2 : s1;
        if (hi < h0 - tol || lo > h1 + tol)
            return 1000;
        if (lo < h0 - tol || hi > h1 + tol) {
            count = 1; // cut off by an end circle
            return 1000;
        }
        GkVector3d m = 0.5 * (e2 - e1);
        GkVector3d const centre = e1 + m;
        double const major = m.Length();
        m.Unitize();
        GkVector3d y = n * m;
        GkVector3d const q = centre - base;
        double const z = q.Dot(a);
        double const rho = m_dBottomRadius + t * z;
        double const minor = gkos_Sqrt(rho * rho - (q.LengthSquared() - z * z));
        double const sweep = a1 - a0;
        GkExtent1d range(0.0, 360.0); // the whole section: any start will do
        if (sweep < 360.0 - 1e-9) {
            // The ends of the arc are where the boundary rulings cut the
            // plane, found on the rulings themselves: the ellipse's own angle
            // follows the angle about the axis only on a cylinder, whose
            // section is centred on the axis.
            GkVector3d const xa = m_Placement.GetXAxis(), ya = m_Placement.GetYAxis();
            double const sense = m_bInsideOut ? -1.0 : 1.0, lift = (base - o).Dot(n);
            auto ellipseAngle = [&](double u) {
                double const phi = sense * u * kPi / 180.0;
                GkVector3d const w = std::cos(phi) * xa + std::sin(phi) * ya;
                double const h = -(lift + m_dBottomRadius * w.Dot(n)) / (cosBeta + t * w.Dot(n));
                GkVector3d const p = base + h * a + (m_dBottomRadius + t * h) * w - centre;
                double const theta = std::atan2(p.Dot(y) / minor, p.Dot(m) / major) * 180.0 / kPi;
                return theta < 0.0 ? theta + 360.0 : theta;
            };
            auto ahead = [](double from, double to) {
                double const d = to - from;
                return d < 0.0 ? d + 360.0 : d;
            };
            double start = ellipseAngle(a0), end = ellipseAngle(a1);
            double const middle = ellipseAngle(0.5 * (a0 + a1));
            if (ahead(start, middle) > ahead(start, end)) {
                // The ellipse runs the other way round the axis.
                y = -1.0 * y;
                start = start > 0.0 ? 360.0 - start : 0.0;
                end = end > 0.0 ? 360.0 - end : 0.0;
            }
            double const span = ahead(start, end);
            if (start + span >= 360.0) {
                // Measured from the other end of the major axis the arc may
                // keep clear of the ellipse's seam.
                m = -1.0 * m;
                y = -1.0 * y;
                start = start >= 180.0 ? start - 180.0 : start + 180.0;
            }
            if (start + span >= 360.0) {
                count = 1; // the arc would cross the ellipse's own seam
                return 1000;
            }
            range = GkExtent1d(start, start + span);
        }
        GkCurve* ellipse = new (context) GkEllipse(centre, m, y, range, major, minor, 3);
        if (!ellipse) {
            GK_REPORT(1006);
            return 1006;
        }
        my_list_curve(curves, ellipse);
    }
    my_FillEntries(curves->GetSize(), uvCurves, otherUVCurves, curveTypes, curveValues, type, 0.0);
    return 1000;
}

// The canonical data stay; only the parameter order changes, and a net, when
// there is one, is transposed as it stands. A net trimmed to a face keeps the
// face's parameter range, which a net made again from the canonical data
// (heights re-based to 0, angles from 0) would not: the face's curves,
// transposed with it, would fall off that net.
long GkCone::SwapUV()
{
    return GkSurfOfRevolution::SwapUV();
}

long GkCone::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    return TransformCanonical(placement, scale, [](GkSurfOfRevolution& surface, double factor) {
        GkCone& cone = static_cast<GkCone&>(surface);
        cone.m_dBottomRadius *= factor;
        // Heights scale with the cone; the unbounded marks stay as they are.
        if (gkos_Fabs(cone.m_STEPDomain.m_vMin.y) != 1234567.0)
            cone.m_STEPDomain.m_vMin.y *= factor;
        if (gkos_Fabs(cone.m_STEPDomain.m_vMax.y) != 1234567.0)
            cone.m_STEPDomain.m_vMax.y *= factor;
    });
}

// The net is trimmed; the canonical data then start at the new bottom circle
// and the height range is re-based to [0, new height], so that STEP heights,
// canonical data and any later net agree.
long GkCone::TrimWithDomain(GkExtent2d& domain)
{
    long status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkExtent2d const natural = GetNaturalUVDomain();
    if (!domain.IsContainedBy(natural)) {
        GK_REPORT(1001);
        return 1001;
    }
    if (natural.IsContainedBy(domain))
        return 1000;
    GkVector2d s0, s1;
    status = ConvertUVFromNURBSToSTEP(domain.m_vMin, s0);
    if (status == 1000)
        status = ConvertUVFromNURBSToSTEP(domain.m_vMax, s1);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkExtent2d const asked = domain;
    status = GkBSplineSurface::TrimWithDomain(domain);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    domain = GetNaturalUVDomain();
    if (!(domain.IsContainedBy(asked) && asked.IsContainedBy(domain))) {
        GkVector3d q0, q1;
        status = EvaluatePoint(domain.m_vMin, q0);
        if (status == 1000)
            status = EvaluatePoint(domain.m_vMax, q1);
        double const tol = 1e-6 * (1.0 + q0.GetMaxDimension() + q1.GetMaxDimension());
        GkLocationType where0 = 4, where1 = 4;
        if (status == 1000)
            status = STEPInversion(m_STEPDomain, q0, tol, s0, where0);
        if (status == 1000)
            status = STEPInversion(m_STEPDomain, q1, tol, s1, where1);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (where0 == 0 || where0 == 1)
            s0.x = 0.0;
        if (where1 == 0 || where1 == 1)
            s1.x = 360.0;
    }
    GkContext const* context = GetContext();
    if (!context) {
        GK_REPORT(1006);
        return 1006;
    }
    if (s0.y > s1.y) {
        double const swap = s0.y;
        s0.y = s1.y;
        s1.y = swap;
    }
    if (s0.x > s1.x) {
        double const swap = s0.x;
        s0.x = s1.x;
        s1.x = swap;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    double const shift = s0.y;
    status = m_Placement.SetCanonical(m_Placement.GetOrigin() + shift * m_Placement.GetZAxis(), m_Placement.GetXAxis(),
                                      m_Placement.GetYAxis());
    if (status != 1000)
        GK_REPORT(status);
    m_dBottomRadius += std::tan(m_dHalfAngle * kPi / 180.0) * shift;
    m_STEPDomain = GkExtent2d(GkVector2d(s0.x, 0.0), GkVector2d(s1.x, s1.y - shift));
    // A generator measuring heights from the new bottom circle.
    GkBSplineCurve* generator = nullptr;
    long const made = CreateGeneratorFromAngle(*context, 0.0, generator);
    if (made == 1000 && generator) {
        delete m_pGenerator;
        m_pGenerator = generator;
    } else {
        GK_REPORT(made != 1000 ? made : 1006);
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

long GkCone::MakeNurb()
{
    GkContext const* context = GetContext();
    if (!context) {
        GK_REPORT(1006);
        return 1006;
    }
    GkExtent1d const heights(m_STEPDomain.m_vMin.y, m_STEPDomain.m_vMax.y);
    double const sweep = m_STEPDomain.m_vMax.x - m_STEPDomain.m_vMin.x;
    GkBSplineCurve* made = nullptr;
    // An inside-out cone's angles run clockwise: its first ruling lies at the
    // mirrored angle, where the STEP point of the start angle is.
    long status = CreateGeneratorFromAngle(*context, m_bInsideOut ? -m_STEPDomain.m_vMin.x : m_STEPDomain.m_vMin.x,
                                           made);
    if (status == 1000 && !made)
        status = 1006;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkObjDelete dropGenerator(made);
    // The stored generator follows the height range the net is built over.
    if (m_pGenerator) {
        GkExtent1d const current = m_pGenerator->GetSTEPInterval();
        if (!(current.IsContainedBy(heights) && heights.IsContainedBy(current))) {
            status = m_pGenerator->AdjustSTEPInterval(heights);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
    }
    GkExtent1d const fresh = made->GetSTEPInterval();
    if (!(fresh.IsContainedBy(heights) && heights.IsContainedBy(fresh))) {
        status = made->AdjustSTEPInterval(heights);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    if (!made->GetQdNurbPointer()) {
        status = made->MakeNurb();
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    // An analytic line would have its circles re-parameterised by arc length,
    // which no longer gives one control structure for every circle: the net
    // is swept from the plain B-spline ruling.
    if (made->GetType() == 14010) {
        GkBSplineCurve* plain = nullptr;
        status = my_PlainRuling(*context, *made, heights, plain);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        dropGenerator.SetObj(plain);
        delete made;
        made = plain;
    }
    GkVector3d const axis = m_bInsideOut ? -1.0 * m_Placement.GetZAxis() : m_Placement.GetZAxis();
    GkBSplineSurface* surface = nullptr;
    status = GkBSplineSurface::CreateSurfOfRevolution(*context, made, m_Placement.GetOrigin(), axis, sweep, surface,
                                                      m_bSwapUV);
    if (status == 1000 && !surface)
        status = 1006;
    if (status != 1000) {
        delete surface;
        GK_REPORT(status);
        return status;
    }
    GkObjDelete dropSurface(surface);
    // The new record is adopted; the old one leaves with the temporary.
    SwapRecords(*surface);
    return 1000;
}

long GkCone::STEPInversion(const GkExtent2d&, const GkVector3d& point, double tolerance, GkVector2d& uv,
                           GkLocationType& location) const
{
    location = 4;
    GkVector3d const origin = m_Placement.GetOrigin();
    GkVector3d const z = m_Placement.GetZAxis();
    double t = 0.0;
    long status = gkgu_LineClosestPoint(origin, z, point, t);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const foot = origin + t * z;
    // The angles are found for the point's image on the counter-clockwise,
    // near half of the cone: an inside-out cone turns clockwise about its axis
    // (its angles are those of the point mirrored in the plane of X and Z), and
    // past the apex the radius turns negative, so a point of the far nappe lies
    // on the ruling of the opposite half-plane.
    GkVector3d seen = point;
    if (m_bInsideOut)
        seen = seen - (2.0 * (seen - origin).Dot(m_Placement.GetYAxis())) * m_Placement.GetYAxis();
    if (!IsCylinder() && m_dBottomRadius + std::tan(m_dHalfAngle * kPi / 180.0) * t < 0.0)
        seen = 2.0 * foot - seen;
    GkVector3d turned;
    double u = 0.0;
    status = InvertAngle(seen, tolerance, turned, u, location);
    if (status != 1000) {
        if (status != 1001)
            GK_REPORT(status);
        return status;
    }
    // Within tolerance of the axis (location 0) v is still the foot's height.
    uv = GkVector2d(u, t);
    return 1000;
}

long GkCone::CreateGeneratorFromAngle(const GkContext& context, double angle, GkBSplineCurve*& generator) const
{
    generator = nullptr;
    double const a = angle * kPi / 180.0;
    GkVector3d const e = std::cos(a) * m_Placement.GetXAxis() + std::sin(a) * m_Placement.GetYAxis();
    // The ruling parameterised by the height: P(h) = O + r e + h (tan(alpha) e + Z).
    GkVector3d const k = std::tan(m_dHalfAngle * kPi / 180.0) * e + m_Placement.GetZAxis();
    double const length = k.Length();
    GkLine* line = new (context) GkLine(m_Placement.GetOrigin() + m_dBottomRadius * e, k / length,
                                        GkExtent1d(m_STEPDomain.m_vMin.y, m_STEPDomain.m_vMax.y), length, 3);
    if (!line) {
        GK_REPORT(1006);
        return 1006;
    }
    if (m_bMakeNurbsFromGenerator) {
        // A plain B-spline ruling, still parameterised by the height.
        GkObjDelete dropLine(line);
        long const status =
            my_PlainRuling(context, *line, GkExtent1d(m_STEPDomain.m_vMin.y, m_STEPDomain.m_vMax.y), generator);
        if (status != 1000)
            GK_REPORT(status);
        return status;
    }
    generator = line;
    return 1000;
}

namespace {

// The count of knot spans of a net's circle direction, 0 without a record.
unsigned long my_RingSpans(const GkBSplineSurface& net, GkSurfParamType dir)
{
    qd_surface const* const s = static_cast<qd_surface const*>(net.GetQdNurbPointer());
    qd_knotvector const* const kv = !s ? nullptr : dir == GK_SURF_PARAM_U ? s->knotvector_u : s->knotvector_v;
    if (!kv || !kv->knots || kv->last < 0)
        return 0;
    unsigned long n = 0;
    double kept = kv->knots[0];
    for (int j = 1; j <= kv->last; ++j) {
        if (std::fabs(kept - kv->knots[j]) < 1e-12)
            continue;
        kept = kv->knots[j];
        ++n;
    }
    return n;
}

// Bernstein coefficients of the product of a quadratic and a linear factor.
void my_Times(const double* a, const double* b, double* c)
{
    c[0] = a[0] * b[0];
    c[1] = (2.0 * a[1] * b[0] + a[0] * b[1]) / 3.0;
    c[2] = (a[2] * b[0] + 2.0 * a[1] * b[1]) / 3.0;
    c[3] = a[2] * b[1];
}

// The parameter trace on a cylinder of an elliptic arc lying on it, in the
// arc's own parameter, or none where it cannot be had exactly. The arc's
// record is quadratic spans of equal eccentric turn, each with the middle
// weight cos(half its turn); the ellipse's radial part is the cylinder's
// circle turned by the same eccentric angle, so within a span of the arc and
// one of the net's circle (quadratic arcs of equal turn, the tangent of
// half the turn linear in the parameter) the net's circle coordinate is a
// linear fraction of the arc's parameter, and the ruling coordinate, linear
// in the height, is the arc's own rational quadratic. Their quotient over
// the product denominator is a rational cubic, so the trace is exact piece
// by piece, split where the arc passes a span end of the net. The pieces are
// checked at points between the ones they are made from; a trace that leaves
// the domain (across the seam of a whole turn) or misses is not made.
long my_TraceOnCylinder(const GkContext& context, const GkCone& cylinder, GkCurve* curve, GkCurve*& uv)
{
    uv = nullptr;
    if (!curve || curve->GetType() != 14022)
        return 1000;
    GkEllipse const& arc = *static_cast<GkEllipse*>(curve);
    GkTA<double> knots(context);
    GkTA<unsigned long> mults(context);
    if (arc.GetKnots(knots, &mults) != 1000 || knots.GetSize() < 2)
        return 1000;
    unsigned long const ne = knots.GetSize() - 1;
    GkExtent1d const turn = arc.GetSTEPInterval();
    double const half = 0.5 * (turn.GetMax() - turn.GetMin()) / ne; // half a span's eccentric turn, degrees
    if (!(half > 1e-6) || !(half < 90.0))
        return 1000;
    GkExtent2d const step = cylinder.GetSTEPUVDomain();
    double const a0 = step.m_vMin.x, a1 = step.m_vMax.x;
    int const swap = cylinder.GetSwapUV();
    GkExtent2d const natural = cylinder.GetNaturalUVDomain();
    double const size = 1.0 + std::fabs(natural.m_vMin.x) + std::fabs(natural.m_vMax.x) + std::fabs(natural.m_vMin.y) +
                        std::fabs(natural.m_vMax.y);
    // The net uv of the arc at s, its STEP angle unwrapped to the one expected.
    auto netAt = [&](double s, double expect, double& ring, double& ruling, double& angle) -> bool {
        GkVector3d p;
        if (arc.EvaluatePoint(s, p) != 1000)
            return false;
        GkVector2d st;
        GkLocationType location = 0;
        if (cylinder.STEPInversion(step, p, 1e-9, st, location) != 1000)
            return false;
        double a = st.x;
        while (a < expect - 180.0)
            a += 360.0;
        while (a > expect + 180.0)
            a -= 360.0;
        if (a < a0 - 1e-9 || a > a1 + 1e-9)
            return false;
        angle = a;
        GkVector2d nu;
        if (cylinder.ConvertUVFromSTEPToNURBS(GkVector2d(a, st.y), nu) != 1000)
            return false;
        ring = swap ? nu.y : nu.x;
        ruling = swap ? nu.x : nu.y;
        return true;
    };
    double ring = 0.0, ruling = 0.0, start = 0.0, ahead = 0.0;
    GkVector2d st;
    GkLocationType location = 0;
    {
        GkVector3d p;
        if (arc.EvaluatePoint(knots[0], p) != 1000 || cylinder.STEPInversion(step, p, 1e-9, st, location) != 1000)
            return 1000;
        start = st.x;
        if (start < a0 - 1e-9)
            start += 360.0;
        if (start > a1 + 1e-9)
            start -= 360.0;
        if (!netAt(knots[0], start, ring, ruling, start))
            return 1000;
        double const mid = 0.5 * (knots[0] + knots[1]);
        if (!netAt(mid, start, ring, ruling, ahead))
            return 1000;
    }
    double const sense = ahead >= start ? 1.0 : -1.0;
    unsigned long const nc = my_RingSpans(cylinder, swap ? GK_SURF_PARAM_V : GK_SURF_PARAM_U);
    if (nc < 1)
        return 1000;
    double const cspan = (a1 - a0) / nc;
    double const rad = kPi / 180.0;
    double const wm = std::cos(half * rad), th = std::tan(0.5 * half * rad);
    GkTA<GkVector3d> points(context);
    GkTA<double> weights(context), ends(context);
    GkTA<unsigned long> counts(context);
    double lastWeight = 1.0;
    ends.Add(knots[0]);
    for (unsigned long i = 0; i < ne; ++i) {
        double const k0 = knots[i], k1 = knots[i + 1];
        // The fractions of the span where the arc passes span ends of the net.
        double cuts[16];
        int ncut = 0;
        cuts[ncut++] = 0.0;
        double const from = start + sense * 2.0 * half * i, to = from + sense * 2.0 * half;
        double const lo = std::min(from, to), hi = std::max(from, to);
        for (long k = (long)std::ceil((lo - a0) / cspan - 1e-12); k <= (long)std::floor((hi - a0) / cspan + 1e-12);
             ++k) {
            double const phi = a0 + k * cspan;
            double const delta = sense * (phi - from); // eccentric turn from the span's start
            if (delta <= 1e-9 || delta >= 2.0 * half - 1e-9)
                continue;
            if (ncut >= 15)
                return 1000;
            cuts[ncut++] = 0.5 * (1.0 + std::tan(0.5 * (delta - half) * rad) / th);
        }
        cuts[ncut++] = 1.0;
        std::sort(cuts, cuts + ncut);
        for (int j = 0; j + 1 < ncut; ++j) {
            double const ta = cuts[j], tb = cuts[j + 1];
            if (!(tb > ta))
                continue;
            auto sAt = [&](double sigma) { return k0 + (ta + (tb - ta) * sigma) * (k1 - k0); };
            auto wAt = [&](double sigma) {
                double const tau = ta + (tb - ta) * sigma;
                return 1.0 - 2.0 * (1.0 - wm) * tau * (1.0 - tau);
            };
            double c[5], r[5], g[5];
            double const sig[5] = {0.0, 0.5, 1.0, 0.25, 0.75};
            double expect = from + sense * 0.0;
            for (int q = 0; q < 5; ++q) {
                // The eccentric turn at the sample, for the unwrapping only.
                double const tau = ta + (tb - ta) * sig[q];
                expect = from + sense * (half + 2.0 * std::atan(th * (2.0 * tau - 1.0)) / rad);
                if (!netAt(sAt(sig[q]), expect, c[q], r[q], g[q]))
                    return 1000;
            }
            double const kk = (c[1] - c[0]) / (c[2] - c[1]);
            if (!(kk > 0.0) || !std::isfinite(kk))
                return 1000;
            double W[3], N[3], M[2] = {c[0], kk * c[2]}, L[2] = {1.0, kk};
            W[0] = wAt(0.0);
            W[2] = wAt(1.0);
            W[1] = 2.0 * wAt(0.5) - 0.5 * (W[0] + W[2]);
            N[0] = W[0] * r[0];
            N[2] = W[2] * r[2];
            N[1] = 2.0 * wAt(0.5) * r[1] - 0.5 * (N[0] + N[2]);
            for (int q = 3; q < 5; ++q) {
                double const s = sig[q], b0 = (1 - s) * (1 - s), b1 = 2 * s * (1 - s), b2 = s * s;
                double const cc = (c[0] * (1 - s) + kk * c[2] * s) / ((1 - s) + kk * s);
                double const rr = (N[0] * b0 + N[1] * b1 + N[2] * b2) / (W[0] * b0 + W[1] * b1 + W[2] * b2);
                if (!(std::fabs(cc - c[q]) <= 1e-12 * size) || !(std::fabs(rr - r[q]) <= 1e-12 * size))
                    return 1000;
            }
            double D[4], X[4], Y[4];
            my_Times(W, L, D);
            my_Times(W, M, X);
            my_Times(N, L, Y);
            if (!(D[0] > 0.0) || !(D[1] > 0.0) || !(D[2] > 0.0) || !(D[3] > 0.0))
                return 1000;
            double const f = lastWeight / D[0];
            for (int q = points.GetSize() ? 1 : 0; q < 4; ++q) {
                double const x = X[q] / D[q], y = Y[q] / D[q];
                points.Add(swap ? GkVector3d(y, x, 0.0) : GkVector3d(x, y, 0.0));
                weights.Add(f * D[q]);
            }
            lastWeight = f * D[3];
            ends.Add(sAt(1.0));
        }
    }
    for (unsigned long i = 0; i < ends.GetSize(); ++i)
        counts.Add(i == 0 || i + 1 == ends.GetSize() ? 4 : 3);
    GkBSplineCurve* trace = nullptr;
    long const status = GkBSplineCurve::CreateCanonical(context, 2, 3, points, GK_BSPLINE_FORM_UNSPECIFIED, counts,
                                                        ends, GK_KNOT_TYPE_GENERAL, &weights, nullptr, trace);
    if (status != 1000 || !trace) {
        delete trace;
        return 1000;
    }
    uv = trace;
    return 1000;
}

} // namespace

long GkCone::IntersectWithCone(const GkContext& context, const GkExtent2d& uvBox, const GkCone& other,
                               const GkExtent2d& otherBox, const int* useEdges, const double* tolerance,
                               const double* angle, int& count, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
                               GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes,
                               GkTA<double>* curveValues) const
{
    (void)useEdges, (void)angle, (void)uvBox, (void)otherBox;
    count = 0;
    if (!curves) {
        GK_REPORT(1001);
        return 1001;
    }
    my_EmptyLists(curves, uvCurves, otherUVCurves, curveTypes, curveValues);
    if (&other == this)
        return 1000; // a cone meets itself everywhere: nothing to trace
    GkExtent3d const box2 = my_FrustumBox(other);
    double tol = 0.0;
    if (tolerance)
        tol = *tolerance;
    else
        tol = 1e-6 * ((box2.m_vMax - box2.m_vMin).Length() + 1.0);
    if (my_BoxesApart(my_FrustumBox(*this), box2, tol))
        return 1000;
    GkAxis2Placement const& f2 = *other.GetPosition();
    GkVector3d const a1 = m_Placement.GetZAxis(), a2 = f2.GetZAxis();
    GkVector3d const o1 = m_Placement.GetOrigin(), o2 = f2.GetOrigin();
    if ((a1 * a2).Length() > 1e-9) {
        // Only two equal cylinders whose axis segments cross are solved here:
        // they meet in two whole ellipses.
        if (!IsCylinder() || !other.IsCylinder() || gkos_Fabs(GetTopRadius() - other.GetTopRadius()) > tol) {
            count = 1;
            return 1000;
        }
        // Axes that meet without both whole ellipses on both cylinders: the
        // arcs of the ellipses within both domains, where certain.
        auto clipped = [&]() -> long {
            int done = 0;
            long const status = my_CrossedCylinders(context, *this, other, tol, done, curves);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            if (!done) {
                count = 1;
                return 1000;
            }
            my_FillEntries(curves->GetSize(), uvCurves, otherUVCurves, curveTypes, curveValues, 1, 0.0);
            // The exact traces spare the callers dropping the arcs.
            for (unsigned long i = 0; i < curves->GetSize(); ++i) {
                if (uvCurves && i < uvCurves->GetSize())
                    my_TraceOnCylinder(context, *this, (*curves)[i], (*uvCurves)[i]);
                if (otherUVCurves && i < otherUVCurves->GetSize())
                    my_TraceOnCylinder(context, other, (*curves)[i], (*otherUVCurves)[i]);
            }
            return 1000;
        };
        GkExtent2d const d2 = other.GetSTEPUVDomain();
        unsigned long hits = 0;
        GkVector3d points[2];
        long status = gkgu_SegmentSegmentIntersect(o1 + m_STEPDomain.m_vMin.y * a1, o1 + m_STEPDomain.m_vMax.y * a1,
                                                   o2 + d2.m_vMin.y * a2, o2 + d2.m_vMax.y * a2, tol, hits, points);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (hits != 1)
            return clipped();
        double const s = (a1 * a2).Length();
        double const r1 = GetTopRadius(), r2 = other.GetTopRadius();
        GkVector3d const diagonals[2] = {(r2 / s) * a1 + (r1 / s) * a2, (r1 / s) * a2 - (r2 / s) * a1};
        GkVector3d normal = a1 * a2;
        normal.Unitize();
        // The ellipses reach along each axis by the diagonals' components on
        // it; ellipses running past either cylinder's heights are not the
        // whole section and go to the general intersector.
        GkExtent2d const d1 = m_STEPDomain;
        double const reach1 = std::max(gkos_Fabs(diagonals[0].Dot(a1)), gkos_Fabs(diagonals[1].Dot(a1)));
        double const reach2 = std::max(gkos_Fabs(diagonals[0].Dot(a2)), gkos_Fabs(diagonals[1].Dot(a2)));
        double const at1 = (points[0] - o1).Dot(a1), at2 = (points[0] - o2).Dot(a2);
        if (at1 - reach1 < d1.m_vMin.y - tol || at1 + reach1 > d1.m_vMax.y + tol || at2 - reach2 < d2.m_vMin.y - tol ||
            at2 + reach2 > d2.m_vMax.y + tol)
            return clipped();
        for (int i = 0; i < 2; ++i) {
            double const length = diagonals[i].Length();
            GkVector3d const along = diagonals[i] / length;
            for (int side = 0; side < 2; ++side) {
                GkAxis2Placement frame;
                status = frame.SetCanonical(points[0], normal, side == 0 ? along : -1.0 * along);
                GkBSplineCurve* half = nullptr;
                if (status == 1000)
                    status = GkBSplineCurve::CreateEllipseSegment(context, 3, frame, r1, length, 0.0, 180.0,
                                                                  GK_NURB_CIRCLE_QUADRATIC, half);
                if (status == 1000 && !half)
                    status = 1006;
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                my_list_curve(curves, half);
            }
        }
        my_FillEntries(curves->GetSize(), uvCurves, otherUVCurves, curveTypes, curveValues, 1, 0.0);
        return 1000;
    }
    double const sign = a1.Dot(a2) > 0.0 ? 1.0 : -1.0;
    GkVector3d const rel = o2 - o1;
    double const z2 = rel.Dot(a1);
    GkVector3d const offset = rel - z2 * a1;
    double const t1 = std::tan(m_dHalfAngle * kPi / 180.0);
    double const t2 = std::tan(other.GetHalfAngle() * kPi / 180.0);
    GkExtent2d const d2 = other.GetSTEPUVDomain();
    // The other cone's height range in this cone's heights.
    double lo2 = z2 + sign * d2.m_vMin.y, hi2 = z2 + sign * d2.m_vMax.y;
    if (lo2 > hi2) {
        double const swap = lo2;
        lo2 = hi2;
        hi2 = swap;
    }
    double const lo = m_STEPDomain.m_vMin.y > lo2 ? m_STEPDomain.m_vMin.y : lo2;
    double const hi = m_STEPDomain.m_vMax.y < hi2 ? m_STEPDomain.m_vMax.y : hi2;
    if (lo > hi + tol)
        return 1000; // the height ranges do not overlap
    if (offset.Length() < tol) {
        // Coaxial: r1(h) = r01 + t1 h against r2(h) = r02 + t2 sign (h - z2).
        double const slope = t1 - sign * t2;
        double const constant = other.GetBotRadius() - sign * t2 * z2 - m_dBottomRadius;
        if (gkos_Fabs(slope) < 1e-12) {
            if (gkos_Fabs(constant) > tol)
                return 1000; // coaxial cylinders (or equal cones) of different radii
            // The surfaces coincide: the circles bounding the common heights.
            GkTsectCurveType const type = IsCylinder() && other.IsCylinder() ? 3 : 1;
            double const ends[2] = {lo, hi};
            for (int i = 0; i < (hi - lo > tol ? 2 : 1); ++i) {
                GkBSplineCurve* circle = nullptr;
                long const status = CreateIsoCircleFromPoint(context, o1 + ends[i] * a1, tol, circle);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                if (circle)
                    my_list_curve(curves, circle);
            }
            my_FillEntries(curves->GetSize(), uvCurves, otherUVCurves, curveTypes, curveValues, type, 0.0);
            return 1000;
        }
        double const h = constant / slope;
        if (h < lo - tol || h > hi + tol)
            return 1000;
        double const radius = m_dBottomRadius + t1 * h;
        if (radius < 1e-12) {
            my_list_curve(curves, my_PointCurve(context, o1 + h * a1));
        } else {
            if (d2.m_vMax.x - d2.m_vMin.x < 360.0 - 1e-9) {
                count = 1; // the other cone's part circle is not tracked here
                return 1000;
            }
            GkCurve* circle =
                new (context) GkCircle(o1 + h * a1, m_Placement.GetXAxis(),
                                       m_bInsideOut ? -1.0 * m_Placement.GetYAxis() : m_Placement.GetYAxis(),
                                       GkExtent1d(m_STEPDomain.m_vMin.x, m_STEPDomain.m_vMax.x), radius, 3);
            if (!circle) {
                GK_REPORT(1006);
                return 1006;
            }
            my_list_curve(curves, circle);
        }
    } else if (IsCylinder() && other.IsCylinder()) {
        // Parallel cylinders: the two circles of a cross-section meet in the rulings.
        double const r1 = m_dBottomRadius, r2 = other.GetBotRadius();
        double const dist = offset.Length();
        if (dist > r1 + r2 + tol || dist < gkos_Fabs(r1 - r2) - tol)
            return 1000;
        GkVector3d const e = offset / dist;
        GkVector3d const side = a1 * e;
        double along = (dist * dist + r1 * r1 - r2 * r2) / (2.0 * dist);
        double across2 = r1 * r1 - along * along;
        GkVector3d dirs[2];
        int ndir = 0;
        if (across2 <= tol * tol) {
            dirs[ndir++] = along >= 0.0 ? e : -1.0 * e;
            count = 0;
        } else {
            double const across = gkos_Sqrt(across2);
            dirs[ndir++] = (along / r1) * e + (across / r1) * side;
            dirs[ndir++] = (along / r1) * e - (across / r1) * side;
        }
        GkTsectCurveType const type = ndir == 1 ? 2 : 1;
        for (int i = 0; i < ndir; ++i) {
            GkVector3d const p = o1 + r1 * dirs[i];
            GkVector3d const back = p - o2;
            GkVector3d const dir2 = back - back.Dot(a2) * a2;
            if (!my_AngleInRange(*this, dirs[i]) || !my_AngleInRange(other, dir2))
                continue;
            long const status = my_AddSegment(context, p + lo * a1, p + hi * a1, curves);
            if (status != 1000)
                return status;
        }
        my_FillEntries(curves->GetSize(), uvCurves, otherUVCurves, curveTypes, curveValues, type, 0.0);
        return 1000;
    } else {
        count = 1;
        return 1000;
    }
    my_FillEntries(curves->GetSize(), uvCurves, otherUVCurves, curveTypes, curveValues, 1, 0.0);
    return 1000;
}

long GkCone::CreateDirectrixFromPoint(const GkContext& context, const GkVector3d& point, double tolerance,
                                      GkBSplineCurve*& directrix) const
{
    directrix = nullptr;
    // The parallel at the point's height, over the cone's angular range.
    GkVector3d const a = m_Placement.GetZAxis();
    double h = 0.0;
    long status = gkgu_LineClosestPoint(m_Placement.GetOrigin(), a, point, h);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // A point within tolerance beyond an end circle makes that circle.
    double const tol = tolerance > 0.0 ? tolerance : 1e-9;
    GkExtent1d const heights(m_STEPDomain.m_vMin.y, m_STEPDomain.m_vMax.y);
    if (heights.IsValueOnBoundary(h, tol))
        h = heights.ClampValue(h);
    if (!heights.ContainsValue(h)) {
        GK_REPORT(1001);
        return 1001;
    }
    double const radius = m_dBottomRadius + std::tan(m_dHalfAngle * kPi / 180.0) * h;
    if (radius < 1e-12) {
        GK_REPORT(1007);
        return 1007; // the apex has no parallel
    }
    GkAxis2Placement at;
    status = at.SetCanonical(m_Placement.GetOrigin() + h * a, m_Placement.GetXAxis(),
                                  m_bInsideOut ? -1.0 * m_Placement.GetYAxis() : m_Placement.GetYAxis());
    if (status == 1000)
        status = GkBSplineCurve::CreateCircleSegment(context, 3, at, radius, m_STEPDomain.m_vMin.x,
                                                     m_STEPDomain.m_vMax.x, GK_NURB_CIRCLE_QUADRATIC, directrix);
    if (status == 1000 && !directrix)
        status = 1006;
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkCone::CreateCanonical(const GkContext& context, const GkAxis2Placement& placement, double radius,
                             double halfAngle, GkCone*& result)
{
    // Cones narrowing upwards come with a negative half angle.
    GK_ASSERT(gkos_Fabs(halfAngle) < 90.0);
    result = new (context)
        GkCone(placement.GetOrigin(), placement.GetXAxis(), placement.GetYAxis(), radius, halfAngle, 0, 0);
    if (!result) {
        GK_REPORT(1006);
        return 1006;
    }
    if (!result->m_pGenerator) {
        GK_REPORT(1001);
        return 1001;
    }
    // The net is due rather than built: it is made on first demand. Values
    // that cannot give a net are built (and refused) here, as the caller expects.
    if (radius > 1e-12 && gkos_Fabs(halfAngle) < 90.0) {
        result->DeferNet();
        return 1000;
    }
    long const status = result->MakeNurb();
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

int gkcone_EndArcOfNetKept(const GkContext& context, const GkBSplineSurface& surface, GkSurfParamType iso, double at,
                           double tolerance, GkAxis2Placement& placement, double& radius, double& start, double& end,
                           GkBSplineCurve*& kept)
{
    GkBSplineCurve* curve = nullptr;
    long const status = surface.CreateIsoParametricCurve(context, iso, at, 0.0, curve, nullptr);
    kept = curve;
    if (status != 1000 || !curve) {
        GK_REPORT(status != 1000 ? status : 1006);
        return 0;
    }
    // A plain B-spline's arc test turns a degenerate curve down first, with
    // this very test (that of every curve but a line), and writes nothing
    // then: made here as well it would only be made twice.
    if (&typeid(*curve) != &typeid(GkBSplineCurve) && curve->IsDegenerate(tolerance))
        return 0;
    return curve->IsArc(5, tolerance, placement, radius, start, end) ? 1 : 0;
}

int GkCone::EndArcOfNet(const GkContext& context, const GkBSplineSurface& surface, GkSurfParamType iso, double at,
                        double tolerance, GkAxis2Placement& placement, double& radius, double& start, double& end)
{
    GkBSplineCurve* curve = nullptr;
    int const found =
        gkcone_EndArcOfNetKept(context, surface, iso, at, tolerance, placement, radius, start, end, curve);
    GkObjDelete drop(curve);
    return found;
}

namespace {
thread_local GkNetEndArcs* t_netEndArcs = nullptr; // the innermost live scope
} // namespace

GkNetEndArcs::GkNetEndArcs() : m_pOuter(t_netEndArcs) { t_netEndArcs = this; }

GkNetEndArcs::~GkNetEndArcs()
{
    t_netEndArcs = m_pOuter;
    delete lowCurve;
}

GkNetEndArcs* GkNetEndArcs::Current() { return t_netEndArcs; }

long GkCone::IsNurbSurfaceCone(const GkContext& context, const GkBSplineSurface* surface, GkCone*& cone, double factor)
{
    GkNetEndArcs* const arcs = GkNetEndArcs::Current();
    cone = nullptr;
    if (!surface || !surface->GetQdNurbPointer())
        return 0;
    unsigned long const du = surface->GetDegree(0), dv = surface->GetDegree(1);
    if (du + dv != 3 || !surface->IsRational())
        return 0;
    if ((du == 1 && surface->GetNumberControlPoints(0) > 2) || (dv == 1 && surface->GetNumberControlPoints(1) > 2))
        return 0;
    GkExtent2d const natural = surface->GetNaturalUVDomain();
    GkVector3d pMin, pMax;
    if (surface->EvaluatePoint(natural.m_vMin, pMin) != 1000 || surface->EvaluatePoint(natural.m_vMax, pMax) != 1000)
        return 0;
    double const tol = factor * 1e-12 * 100.0 * (pMin.GetMaxDimension() + 1.0 + pMax.GetMaxDimension());
    double const eps = 1e-6 * factor;
    int const swap = du == 1 ? 1 : 0;
    GkSurfParamType const iso = swap ? 0 : 1;
    double const lo = swap ? natural.m_vMin.x : natural.m_vMin.y;
    double const hi = swap ? natural.m_vMax.x : natural.m_vMax.y;
    GkAxis2Placement p1, p2;
    double r1 = 0.0, r2 = 0.0, a1s = 0.0, a1e = 0.0, a2s = 0.0, a2e = 0.0;
    // An end the cylinder's recogniser fitted to this net just before, the
    // same way, is read back.
    auto kept = [arcs, surface, iso, tol](GkNetEndArcs::End const& end, double at) {
        return arcs && arcs->surface == surface && end.known && end.iso == iso &&
               !std::memcmp(&end.at, &at, sizeof at) && !std::memcmp(&end.tolerance, &tol, sizeof tol);
    };
    auto take = [](GkNetEndArcs::End const& end, GkAxis2Placement& placement, double& radius, double& start,
                   double& finish) {
        placement = end.placement;
        radius = end.radius;
        start = end.start;
        finish = end.end;
        return end.found;
    };
    int highFound = 0;
    if (arcs && kept(arcs->high, hi)) {
        highFound = take(arcs->high, p1, r1, a1s, a1e);
    } else {
        highFound = EndArcOfNet(context, *surface, iso, hi, tol, p1, r1, a1s, a1e);
    }
    if (!highFound || a1e - a1s < 5.0)
        return 0;
    GkBSplineCurve* lowArc = nullptr;
    int lowFound = 0;
    if (arcs && kept(arcs->low, lo)) {
        lowFound = take(arcs->low, p2, r2, a2s, a2e);
        lowArc = arcs->lowCurve;
        arcs->lowCurve = nullptr;
        arcs->low.known = 0;
    } else {
        lowFound = gkcone_EndArcOfNetKept(context, *surface, iso, lo, tol, p2, r2, a2s, a2e, lowArc);
    }
    GkObjDelete dropLowArc(lowArc);
    if (!lowFound)
        return 0;
    if (gkos_Fabs(a1s - a2s) > eps || gkos_Fabs(a1e - a2e) > eps)
        return 0;
    double turn = 0.0;
    if (p1.GetXAxis().AngleBetween(p2.GetXAxis(), turn) != 1000 || gkos_Fabs(turn) > eps)
        return 0;
    GkVector3d w = p1.GetOrigin() - p2.GetOrigin();
    double const height = w.Length();
    if (height < 1e-6)
        return 0; // both circles in one plane
    w = w / height;
    if (!w.IsParallelTo(p2.GetZAxis(), eps))
        return 0;
    int const insideOut = w.Dot(p2.GetZAxis()) < 0.0 ? 1 : 0;
    if (gkos_Fabs(r2 - r1) < 1e-12 * (r2 + 1.0))
        r1 = r2;
    else if (r1 < tol || r2 < tol)
        return 0; // a net running into its apex
    GkVector3d const xAxis = p1.GetXAxis();
    GkCone* made = new (context) GkCone(p2.GetOrigin(), xAxis, w * xAxis, r2, r1, a1s, a1e, height, swap, insideOut, 1);
    if (!made)
        return 0;
    if (!made->m_pGenerator) {
        delete made;
        return 0;
    }
    // The cone carries the very net it was found in. It is nobody's until
    // handed out: a heap that gives out on the way takes it back.
    try {
        void* record = my_allocate_and_copy_nurb_surface(static_cast<qd_surface const*>(surface->GetQdNurbPointer()),
                                                         made->GetMemPool());
        if (!record) {
            GK_REPORT(1006);
            delete made;
            return 0;
        }
        made->SetQdNurbPointer(record, 1);
        const_cast<GkBSplineSurface*>(surface)->Notify(GK_NOTIFY_COPY, made, nullptr);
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
    cone = made;
    return 1;
}

long GkCone::RotationAboutAxisZ(const GkContext& context, double angle, GkCone*& result) const
{
    result = nullptr;
    GkAxis2Placement turn;
    turn.RotateAboutAxisAtPoint(angle * kPi / 180.0, m_Placement.GetOrigin(), m_Placement.GetZAxis());
    GkAxis2Placement turned;
    m_Placement.TransformAxis2Placement(turn, turned);
    long status = CreateCanonical(context, turned, m_dBottomRadius, m_dHalfAngle, result);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = result->AdjustSTEPUVDomain(m_STEPDomain);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkCone::CreateIsoCircleFromPoint(const GkContext& context, const GkVector3d& point, double tolerance,
                                      GkBSplineCurve*& circle) const
{
    circle = nullptr;
    long status = EnsureNet();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkSurfParamType dir = 1;
    GkExtent1d const ruling = GetLinearParamExtent(&dir);
    GkExtent2d const natural = GetNaturalUVDomain();
    GkVector2d const a = natural.m_vMin;
    GkVector2d b = a;
    if (dir == 1)
        b.y = natural.m_vMax.y;
    else
        b.x = natural.m_vMax.x;
    GkVector3d pa, pb;
    status = EvaluatePoint(a, pa);
    if (status == 1000)
        status = EvaluatePoint(b, pb);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const zAxis = m_Placement.GetZAxis();
    double f = 0.0;
    status = gkgu_LinePlaneIntersect(pa, pb - pa, point, zAxis, f);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double const length = (pb - pa).Length();
    if (f * length < -tolerance || f * length > length + tolerance)
        return 1000; // the point's height lies outside the cone
    double const along = f * length;
    f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
    double p = ruling.GetMin() + f * (ruling.GetMax() - ruling.GetMin());
    int degenerate = 0;
    GkVector3d apex;
    if (along < tolerance) {
        p = ruling.GetMin();
        if (gkos_Fabs(m_dBottomRadius + std::tan(m_dHalfAngle * kPi / 180.0) * m_STEPDomain.m_vMin.y) < 1e-12) {
            degenerate = 1;
            apex = m_Placement.GetOrigin() + m_STEPDomain.m_vMin.y * zAxis;
        }
    } else if (along > length - tolerance) {
        p = ruling.GetMax();
        if (!IsCylinder() &&
            gkos_Fabs(GetTopRadius() + std::tan(m_dHalfAngle * kPi / 180.0) * m_STEPDomain.m_vMin.y) < 1e-12) {
            degenerate = 1;
            apex = m_Placement.GetOrigin() + m_STEPDomain.m_vMax.y * zAxis;
        }
    }
    if (degenerate) {
        GkTA<GkVector3d> points(context);
        points.Add(apex);
        points.Add(apex);
        GkTA<unsigned long> multiplicities(context);
        multiplicities.Add(2);
        multiplicities.Add(2);
        GkTA<double> knots(context);
        knots.Add(0.0);
        knots.Add(1.0);
        status = GkBSplineCurve::CreateCanonical(context, 3, 1, points, GK_BSPLINE_FORM_UNSPECIFIED, multiplicities,
                                                 knots, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, circle);
    } else {
        status = CreateIsoParametricCurve(context, dir, p, 0.0, circle, nullptr);
    }
    if (status == 1000 && !circle)
        status = 1006;
    if (status != 1000)
        GK_REPORT(status);
    return status;
}
