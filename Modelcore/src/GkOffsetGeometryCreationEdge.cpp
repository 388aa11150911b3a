// The surface that closes the gap along an edge of an offset solid (a piece
// of a torus, a cylinder, a plane or a circular-section pipe), and the mating
// of the extended offset surfaces at a convex edge.

#include "GkOffsetGeometryCreation.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCrvOnSurf.h"
#include "GkCurve.h"
#include "GkCurveInternal.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkFilletCorner.h"
#include "GkLine.h"
#include "GkOffsetExecutive.h"
#include "GkOffsetExecutiveInternal.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"
#include "GkPointClass.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "my_nurbs.h"
#include "gkos_error.h"
#include "gkos_errorInternal.h"

#include <algorithm>
#include <cfloat>
#include <typeinfo>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkOffsetGeometryCreation"

namespace {

// The working curves of one call, deleted on every return.
struct MyWorkingCurves {
    GkBSplineCurve* spine = nullptr;
    GkBSplineCurve* rail1 = nullptr;
    GkBSplineCurve* rail2 = nullptr;
    GkBSplineCurve* section = nullptr;
    ~MyWorkingCurves()
    {
        delete spine;
        delete rail1;
        delete rail2;
        delete section;
    }
};

void my_warn(unsigned long line, char const* text)
{
    gkos_ErrorMessage(1024L, GK_FILE, line, text);
}

// Whether the curve's derivative is the same at every parameter, bit for
// bit: a line's is its scaled direction, and a plain B-spline of one linear
// span takes it from the span's two points and knots alone.
bool my_constant_derivative(const GkCurve& curve)
{
    if (typeid(curve) == typeid(GkLine))
        return true;
    if (typeid(curve) != typeid(GkBSplineCurve))
        return false;
    qd_curve const* c = static_cast<const GkBSplineCurve&>(curve).GetQdNurbPointer();
    return c && c->degree == 1 && c->polygon && c->polygon->points && c->polygon->last == 1 && c->knotvector &&
           c->knotvector->knots && c->knotvector->last == 3 && c->polygon->points[0].w == -DBL_MAX &&
           c->polygon->points[1].w == -DBL_MAX;
}

// How many points along the edge the convexity test needs. A straight edge
// between two planes, both uses trimmed, gives every point the same frame
// bit for bit: the tangent and the planes' normals do not depend on where
// they are taken, and the trim curves only place the point, which the test
// does not read. One point then answers as ten would.
unsigned long my_convexity_samples(const GkEdgeuse* use)
{
    const GkEdge* edge = use->GetEdge();
    const GkEdgeuse* radial = use->GetRadial();
    const GkCurve* curve = edge ? edge->GetCurve() : nullptr;
    if (!radial || !curve || !my_constant_derivative(*curve))
        return 10;
    for (const GkEdgeuse* u : {use, radial}) {
        const GkFace* face = u->GetFace();
        const GkSurface* surface = face ? face->GetSurface() : nullptr;
        if (!surface || typeid(*surface) != typeid(GkPlane) || !u->GetUVTrimCurve())
            return 10;
    }
    return 1;
}

// An offset edge curve as a plain B-spline rail (analytic kinds answer their
// own queries differently).
GkBSplineCurve* my_rail_of(const GkContext& context, GkEdgeuse* offset)
{
    GkEdge* edge = offset ? offset->GetEdge() : nullptr;
    GkBSplineCurve* rail = edge ? edge->CreateTrimmedNURBSCurve(context) : nullptr;
    if (!rail)
        return nullptr;
    // The analytic copy goes once replaced, or with an exhausted heap's
    // exception.
    GkBSplineCurve* plain = nullptr;
    try {
        if (rail->IsAnalytic())
            plain = new (context) GkBSplineCurve(*rail);
    } catch (...) {
        delete rail;
        throw;
    }
    if (plain) {
        delete rail;
        rail = plain;
    }
    return rail;
}

// A rail traced on the offset of the input face along the input edgeuse's UV
// trim curve, fitted on the given knots (or the UV curve's own).
long my_approximate_rail(const GkContext& context, const GkEdgeuse* E, double distance, double tolerance,
                         const GkCurve* knotSource, GkBSplineCurve*& rail)
{
    rail = nullptr;
    GkBSplineCurve const* uvTrim = E->GetUVTrimCurve();
    if (!uvTrim) {
        GK_REPORT(1006);
        return 1006;
    }
    GkCurve* uvCopy = nullptr;
    long status = uvTrim->Copy(context, uvCopy);
    if (status != 1000 || !uvCopy) {
        delete uvCopy;
        long const code = status != 1000 ? status : 1006;
        GK_REPORT(code);
        return code;
    }
    GkExtent1d interval = E->GetEdge()->GetInterval();
    status = uvCopy->Trim(interval);
    if (status != 1000) {
        delete uvCopy;
        GK_REPORT(status);
        return status;
    }
    GkFace* face = E->GetFace();
    GkSurface* base = face ? face->GetSurface() : nullptr;
    if (!base) {
        delete uvCopy;
        GK_REPORT(1006);
        return 1006;
    }
    double const sign = E->GetFaceuse() && E->GetFaceuse()->GetOrientation() == 1 ? 1.0 : -1.0;
    {
        GkOffsetSurface offset(sign * distance, *base, 0);
        GkCrvOnSurf traced(*uvCopy, offset, nullptr, 0);
        GkTA<double> knots(0, nullptr, 0);
        status = (knotSource ? knotSource : uvCopy)->GetKnots(knots, nullptr);
        if (status == 1000) {
            double deviation = 0.0;
            status = traced.ApproximateCurve(context, GK_APPROX_HERMITE_SPANS, knots, tolerance, deviation, rail, 1);
        }
    }
    delete uvCopy;
    if (status != 1000) {
        delete rail;
        rail = nullptr;
        GK_REPORT(status);
        return status;
    }
    if (!rail) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

// Whether an inset's kept offset edge, mated onto the opened face's
// surface, stops short of the opened face's copy. The opened face stays
// where it is while the kept face moves into the material: across an edge
// that is concave seen from outside it moves away from the opened face and
// leaves a strip of that face's surface open between the two, where across
// a convex edge it lies over the copy, which the merge cuts back. The point
// asked is just beside the copy's edge, towards the offset edge: on the
// copy when the two overlap, off it (outside its trims or its surface's
// domain) when they leave the strip.
int my_rim_left_open(const GkEdgeuse* kept, const GkEdgeuse* copied, double tolerance)
{
    GkFace const* face = copied ? copied->GetFace() : nullptr;
    GkVector3d from, to;
    if (!kept || !face || kept->NormalizedEvaluate(0.5, 0, to, nullptr) != 1000 ||
        copied->NormalizedEvaluate(0.5, 0, from, nullptr) != 1000)
        return 0;
    GkVector3d const across = to - from;
    if (!(across.Length() > 10.0 * tolerance))
        return 0;
    GkPointClass where;
    unsigned long const reports = gkos_ReportCount();
    long const status = face->Point3DClassify(from + 0.01 * across, tolerance, 0, where);
    // A point the surface has no point near answers 1001 and says nothing;
    // a classification that fails says so, and decides nothing.
    if (status == 1001)
        return gkos_ReportCount() == reports;
    return status == 1000 && where.GetPointClass() == GK_POINT_UNKNOWN;
}

double my_largest_abs_coordinate(const GkVector3d& v)
{
    double m = gkos_Fabs(v.x);
    if (gkos_Fabs(v.y) > m)
        m = gkos_Fabs(v.y);
    if (gkos_Fabs(v.z) > m)
        m = gkos_Fabs(v.z);
    return m;
}


// The line two extended planes meet in, with its images on both, where
// each surface is a plane's own net: degree 1 both ways on 2 x 2 control
// points that lie in one plane, so that the point at uv is affine in uv and
// the line and its images are exact. done 0 where either surface is not
// such a net or the two are parallel; the curves then come from the
// general intersection. No curve where the line misses either domain.
long my_plane_pair_line(const GkContext& context, const GkSurface& first, const GkExtent2d& firstBox,
                        const GkSurface& second, const GkExtent2d& secondBox, GkTA<GkCurve*>& curves,
                        GkTA<GkCurve*>& uv1, GkTA<GkCurve*>& uv2, int& done)
{
    done = 0;
    struct Flat {
        GkVector3d origin, a, b, normal;
        GkExtent2d box;
    } flat[2];
    GkSurface const* const surfaces[2] = {&first, &second};
    GkExtent2d const boxes[2] = {firstBox, secondBox};
    for (int k = 0; k < 2; ++k) {
        GkSurface const& surface = *surfaces[k];
        if (!surface.IsKindOf(GK_TYPE_BSPLINE_SURFACE))
            return 1000;
        GkBSplineSurface const& net = static_cast<GkBSplineSurface const&>(surface);
        if (net.IsRational() || net.GetDegree(GK_SURF_PARAM_U) != 1 || net.GetDegree(GK_SURF_PARAM_V) != 1 ||
            net.GetNumberControlPoints(GK_SURF_PARAM_U) != 2 || net.GetNumberControlPoints(GK_SURF_PARAM_V) != 2)
            return 1000;
        GkExtent2d const natural = net.GetNaturalUVDomain();
        if (!(natural.m_vMax.x > natural.m_vMin.x) || !(natural.m_vMax.y > natural.m_vMin.y) ||
            !boxes[k].IsContainedBy(natural))
            return 1000;
        GkVector3d p00, p10, p01, p11;
        long status = net.EvaluatePoint(natural.m_vMin, p00);
        if (status == 1000)
            status = net.EvaluatePoint(GkVector2d(natural.m_vMax.x, natural.m_vMin.y), p10);
        if (status == 1000)
            status = net.EvaluatePoint(GkVector2d(natural.m_vMin.x, natural.m_vMax.y), p01);
        if (status == 1000)
            status = net.EvaluatePoint(natural.m_vMax, p11);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        Flat& f = flat[k];
        f.origin = p00;
        f.a = p10 - p00;
        f.b = p01 - p00;
        f.normal = f.a * f.b;
        f.box = boxes[k];
        double const size = f.a.Length() + f.b.Length();
        if (!(f.normal.Length() > 1e-12 * size * size) || (p11 - p10 - p01 + p00).Length() > 1e-14 * size)
            return 1000;
        // From the fractions of the natural domain to uv.
        f.box = GkExtent2d(GkVector2d((boxes[k].m_vMin.x - natural.m_vMin.x) / (natural.m_vMax.x - natural.m_vMin.x),
                                      (boxes[k].m_vMin.y - natural.m_vMin.y) / (natural.m_vMax.y - natural.m_vMin.y)),
                           GkVector2d((boxes[k].m_vMax.x - natural.m_vMin.x) / (natural.m_vMax.x - natural.m_vMin.x),
                                      (boxes[k].m_vMax.y - natural.m_vMin.y) / (natural.m_vMax.y - natural.m_vMin.y)));
    }
    GkVector3d const n0 = flat[0].normal, n1 = flat[1].normal;
    GkVector3d const d = n0 * n1;
    double const g00 = n0.Dot(n0), g11 = n1.Dot(n1), g01 = n0.Dot(n1);
    double const det = g00 * g11 - g01 * g01;
    if (!(d.LengthSquared() > 1e-20 * g00 * g11) || !(det > 0.0))
        return 1000;
    double const c0 = n0.Dot(flat[0].origin), c1 = n1.Dot(flat[1].origin);
    GkVector3d const X = ((c0 * g11 - c1 * g01) / det) * n0 + ((c1 * g00 - c0 * g01) / det) * n1;
    // The fractions on each plane, affine along the line X + s d.
    double frac[2][2][2]; // [plane][alpha/beta][at X / per unit s]
    double lo = -1e300, hi = 1e300;
    for (int k = 0; k < 2; ++k) {
        Flat const& f = flat[k];
        double const aa = f.a.Dot(f.a), ab = f.a.Dot(f.b), bb = f.b.Dot(f.b);
        double const gram = aa * bb - ab * ab;
        GkVector3d const r = X - f.origin;
        double const ra = r.Dot(f.a), rb = r.Dot(f.b), da = d.Dot(f.a), db = d.Dot(f.b);
        frac[k][0][0] = (bb * ra - ab * rb) / gram;
        frac[k][1][0] = (aa * rb - ab * ra) / gram;
        frac[k][0][1] = (bb * da - ab * db) / gram;
        frac[k][1][1] = (aa * db - ab * da) / gram;
        double const bounds[2][2] = {{f.box.m_vMin.x, f.box.m_vMax.x}, {f.box.m_vMin.y, f.box.m_vMax.y}};
        for (int j = 0; j < 2; ++j) {
            double const at = frac[k][j][0], per = frac[k][j][1];
            if (gkos_Fabs(per) < 1e-300) {
                if (at < bounds[j][0] || at > bounds[j][1]) {
                    done = 1;
                    return 1000;
                }
                continue;
            }
            double s0 = (bounds[j][0] - at) / per, s1 = (bounds[j][1] - at) / per;
            if (s0 > s1)
                std::swap(s0, s1);
            lo = std::max(lo, s0);
            hi = std::min(hi, s1);
        }
    }
    done = 1;
    GkVector3d const ends[2] = {X + lo * d, X + hi * d};
    // The parameter runs along n0 x n1, whose length grows with the fourth
    // power of the planes' size: planes some hundreds long met along a
    // stretch hundreds long whose parameter range was below 1e-9, and no
    // line was made. A stretch is also taken when its own length is.
    if (!(hi - lo > 1e-9 * (1.0 + gkos_Fabs(lo) + gkos_Fabs(hi))) &&
        !((hi - lo) * d.Length() >
          1e-9 * (1.0 + std::max(ends[0].GetMaxDimension(), ends[1].GetMaxDimension()))))
        return 1000;
    GkBSplineCurve* made[3] = {nullptr, nullptr, nullptr};
    long status = GkBSplineCurve::CreateLineSegment(context, 3, ends[0], ends[1], made[0], 0);
    for (int k = 0; k < 2 && status == 1000; ++k) {
        GkExtent2d const natural = surfaces[k]->GetNaturalUVDomain();
        GkVector3d uv[2];
        double const s[2] = {lo, hi};
        for (int e = 0; e < 2; ++e) {
            double const alpha = frac[k][0][0] + s[e] * frac[k][0][1];
            double const beta = frac[k][1][0] + s[e] * frac[k][1][1];
            uv[e] = GkVector3d(natural.m_vMin.x + alpha * (natural.m_vMax.x - natural.m_vMin.x),
                               natural.m_vMin.y + beta * (natural.m_vMax.y - natural.m_vMin.y), 0.0);
        }
        status = GkBSplineCurve::CreateLineSegment(context, 2, uv[0], uv[1], made[k + 1], 0);
    }
    if (status != 1000) {
        for (GkBSplineCurve* c : made)
            delete c;
        GK_REPORT(status);
        return status;
    }
    curves.Add(made[0]);
    uv1.Add(made[1]);
    uv2.Add(made[2]);
    return 1000;
}

// The circle an extended plane meets an extended cylinder in, where the
// plane is a plane's own net (see above) square to the cylinder's rulings,
// the cylinder's net is closed the one way and straight and parallel along
// the other, and the face it was made for lies on a cylinder. The circle is
// the cylinder's iso curve at the height of the plane, its image on the
// cylinder the straight line at that height, and on the plane the circle's
// control points mapped by the plane's affine inverse with its weights and
// knots kept: all exact. Each is checked against the others at a few
// parameters before it is taken. The edge offset must be a whole circle
// whose vertex lies where the cylinder's iso curve starts, so that the
// circle needs no cut. done stays 0 where any test fails, and the general
// intersection answers.
long my_plane_cylinder_circle(const GkContext& context, const GkEdge& edge, const GkSurface* const surfaces[2],
                              const GkExtent2d boxes[2], const GkSurface* const made[2], GkTA<GkCurve*>& curves,
                              GkTA<GkCurve*>& uv1, GkTA<GkCurve*>& uv2, int& done)
{
    done = 0;
    GkVertex const* const vertex = edge.GetVertex();
    if (!edge.IsClosed() || !vertex)
        return 1000;
    for (int plane = 0; plane < 2; ++plane) {
        int const cyl = 1 - plane;
        if (!made[cyl] || made[cyl]->GetType() != 15013 || !surfaces[plane]->IsKindOf(GK_TYPE_BSPLINE_SURFACE) ||
            !surfaces[cyl]->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
            continue;
        GkBSplineSurface const& net = static_cast<GkBSplineSurface const&>(*surfaces[plane]);
        if (net.IsRational() || net.GetDegree(GK_SURF_PARAM_U) != 1 || net.GetDegree(GK_SURF_PARAM_V) != 1 ||
            net.GetNumberControlPoints(GK_SURF_PARAM_U) != 2 || net.GetNumberControlPoints(GK_SURF_PARAM_V) != 2)
            continue;
        GkExtent2d const Np = net.GetNaturalUVDomain();
        if (!(Np.m_vMax.x > Np.m_vMin.x) || !(Np.m_vMax.y > Np.m_vMin.y) || !boxes[plane].IsContainedBy(Np))
            continue;
        GkVector3d p00, p10, p01, p11;
        if (net.EvaluatePoint(Np.m_vMin, p00) != 1000 ||
            net.EvaluatePoint(GkVector2d(Np.m_vMax.x, Np.m_vMin.y), p10) != 1000 ||
            net.EvaluatePoint(GkVector2d(Np.m_vMin.x, Np.m_vMax.y), p01) != 1000 ||
            net.EvaluatePoint(Np.m_vMax, p11) != 1000)
            continue;
        GkVector3d const a = p10 - p00, b = p01 - p00;
        GkVector3d const normal = a * b;
        double const size = a.Length() + b.Length();
        if (!(normal.Length() > 1e-12 * size * size) || (p11 - p10 - p01 + p00).Length() > 1e-14 * size)
            continue;
        double const aa = a.Dot(a), ab = a.Dot(b), bb = b.Dot(b);
        double const gram = aa * bb - ab * ab;
        if (!(gram > 0.0))
            continue;
        // uv on the plane of a point (in it, or dropped onto it).
        auto planeUV = [&](const GkVector3d& p) {
            GkVector3d const r = p - p00;
            double const ra = r.Dot(a), rb = r.Dot(b);
            double const alpha = (bb * ra - ab * rb) / gram, beta = (aa * rb - ab * ra) / gram;
            return GkVector2d(Np.m_vMin.x + alpha * (Np.m_vMax.x - Np.m_vMin.x),
                              Np.m_vMin.y + beta * (Np.m_vMax.y - Np.m_vMin.y));
        };
        GkSurface const& tube = *surfaces[cyl];
        GkExtent2d const Nc = tube.GetNaturalUVDomain();
        int const uClosed = tube.IsClosed(Nc, GK_SURF_PARAM_U, nullptr) ? 1 : 0;
        int const vClosed = tube.IsClosed(Nc, GK_SURF_PARAM_V, nullptr) ? 1 : 0;
        if (uClosed == vClosed)
            continue;
        // along: the index of the parameter along the rulings.
        int const along = uClosed ? 1 : 0;
        double const t0 = along ? Nc.m_vMin.x : Nc.m_vMin.y, t1 = along ? Nc.m_vMax.x : Nc.m_vMax.y;
        double const l0 = along ? Nc.m_vMin.y : Nc.m_vMin.x, l1 = along ? Nc.m_vMax.y : Nc.m_vMax.x;
        if (!(t1 > t0) || !(l1 > l0))
            continue;
        auto at = [&](double t, double l) { return along ? GkVector2d(t, l) : GkVector2d(l, t); };
        GkVector3d S0, S1, Sq, T0, T1;
        double const tm = 0.5 * (t0 + t1);
        if (tube.EvaluatePoint(at(t0, l0), S0) != 1000 || tube.EvaluatePoint(at(t0, l1), S1) != 1000 ||
            tube.EvaluatePoint(at(t0, l0 + 0.25 * (l1 - l0)), Sq) != 1000 ||
            tube.EvaluatePoint(at(tm, l0), T0) != 1000 || tube.EvaluatePoint(at(tm, l1), T1) != 1000)
            continue;
        GkVector3d const g = S1 - S0;
        double const gl = g.Length();
        double const near = 1e-12 * gl;
        if (!(gl > 0.0) || (Sq - (S0 + g * 0.25)).Length() > near || (T1 - T0 - g).Length() > near ||
            (g * normal).Length() > 1e-12 * gl * normal.Length())
            continue;
        // The height of the plane along the rulings.
        double const height = l0 + (l1 - l0) * (normal.Dot(p00 - S0) / normal.Dot(g));
        GkExtent2d const& Bc = boxes[cyl];
        double const b0 = along ? Bc.m_vMin.y : Bc.m_vMin.x, b1 = along ? Bc.m_vMax.y : Bc.m_vMax.x;
        double const c0 = along ? Bc.m_vMin.x : Bc.m_vMin.y, c1 = along ? Bc.m_vMax.x : Bc.m_vMax.y;
        if (!(height > b0 && height < b1) || c0 != t0 || c1 != t1)
            continue;
        GkBSplineCurve* circle = nullptr;
        GkBSplineCurve* onTube = nullptr;
        GkBSplineCurve* onPlane = nullptr;
        auto drop = [&]() {
            delete circle;
            delete onTube;
            delete onPlane;
            circle = onTube = onPlane = nullptr;
        };
        // The iso curve of the ruling parameter at the height.
        long status = tube.CreateIsoParametricCurve(context, along ? GK_SURF_PARAM_V : GK_SURF_PARAM_U, height, 0.0,
                                                    circle, nullptr);
        if (status != 1000 || !circle) {
            drop();
            continue;
        }
        GkExtent1d const I = circle->GetNaturalInterval();
        if (I.GetMin() != t0 || I.GetMax() != t1) {
            drop();
            continue;
        }
        unsigned long dimension = 0, degree = 0;
        GkTA<GkVector3d> points(context);
        GkBSplineCurveForm form;
        GkTA<unsigned long> multiplicities(context);
        GkTA<double> knots(context), weights(context);
        GkKnotType knotType;
        status = circle->GetCanonical(dimension, degree, points, form, multiplicities, knots, knotType, weights);
        if (status != 1000) {
            drop();
            continue;
        }
        int inside = 1;
        for (unsigned long j = 0; j < points.GetSize() && inside; ++j) {
            GkVector2d const uv = planeUV(points[j]);
            inside = boxes[plane].ContainsPoint2d(uv, 0.0);
            points[j] = GkVector3d(uv.x, uv.y, 0.0);
        }
        if (inside)
            status = GkBSplineCurve::CreateCanonical(context, 2, degree, points, form, multiplicities, knots, knotType,
                                                     weights.GetSize() ? &weights : nullptr, nullptr, onPlane);
        if (inside && status == 1000 && onPlane) {
            GkVector2d const ends[2] = {at(t0, height), at(t1, height)};
            status = GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(ends[0].x, ends[0].y, 0.0),
                                                       GkVector3d(ends[1].x, ends[1].y, 0.0), onTube, 0);
            if (status == 1000 && onTube)
                status = onTube->EditParameterization(I);
        }
        if (!inside || status != 1000 || !onPlane || !onTube) {
            drop();
            continue;
        }
        // The three agree along the circle, and the circle lies in the plane.
        int agree = 1;
        double const close = 1e-12 * (size + gl);
        for (int j = 0; j <= 8 && agree; ++j) {
            double const t = I.Evaluate(j / 8.0);
            GkVector3d c, q, r, onNet, onCylinder;
            agree = circle->EvaluatePoint(t, c) == 1000 && onPlane->EvaluatePoint(t, q) == 1000 &&
                    onTube->EvaluatePoint(t, r) == 1000 &&
                    net.EvaluatePoint(GkVector2d(q.x, q.y), onNet) == 1000 &&
                    tube.EvaluatePoint(GkVector2d(r.x, r.y), onCylinder) == 1000 &&
                    (onNet - c).Length() <= close && (onCylinder - c).Length() <= close &&
                    gkos_Fabs(normal.Dot(c - p00)) <= close * normal.Length();
        }
        // The vertex, dropped onto the plane, lies on the ray from the
        // centre through the circle's start.
        if (agree) {
            GkVector3d p[3];
            for (int j = 0; j < 3 && agree; ++j)
                agree = circle->EvaluatePoint(I.Evaluate(j / 3.0), p[j]) == 1000;
            GkVector3d const u = p[1] - p[0], w = p[2] - p[0];
            GkVector3d const uw = u * w;
            double const uwuw = uw.Dot(uw);
            agree = agree && uwuw > 0.0;
            if (agree) {
                GkVector3d const centre = p[0] + ((uw * u) * w.Dot(w) + (w * uw) * u.Dot(u)) / (2.0 * uwuw);
                GkVector3d q = vertex->GetPoint() - centre;
                q = q - normal * (q.Dot(normal) / normal.Dot(normal));
                GkVector3d const r = p[0] - centre;
                agree = q.Dot(r) > 0.0 && (q * r).Length() <= 1e-9 * q.Length() * r.Length();
            }
        }
        if (!agree) {
            drop();
            continue;
        }
        curves.Add(circle);
        uv1.Add(plane == 0 ? onPlane : onTube);
        uv2.Add(plane == 0 ? onTube : onPlane);
        done = 1;
        return 1000;
    }
    return 1000;
}

} // namespace

GkStatus GkOffsetGeometryCreation::EdgeuseOffset(const GkContext& context, GkOffsetExecutive* executive,
                                                 const GkEdgeuse* E, const GkEdgeuse* P, GkEdgeuse* O1,
                                                 GkEdgeuse* O2, GkSurface*& surface, GkTA<GkCurve*>& trimCurves,
                                                 GkTA<GkOrTy>& trimOrientations, GkSSIData& ssiData)
{
    surface = nullptr;
    ssiData.m_aCurves.RemoveAll();
    ssiData.m_aFirstUVCurves.RemoveAll();
    ssiData.m_aSecondUVCurves.RemoveAll();
    ssiData.m_aCurveTypes.RemoveAll();
    ssiData.m_aParameters.RemoveAll();
    if (!E || !E->GetEdge() || !executive) {
        GK_REPORT(1006);
        return 1006;
    }
    GkEdge* const edge = E->GetEdge();
    double const d = m_dOffsetDistance;
    double const tol = m_dApproximationTol;
    long status;

    if (executive->GetExtendConvexEdges()) {
        double const a = executive->GetTangencyTolDegrees();
        if (edge->IsLamina() || E->IsTangentSector(a)) {
            if (ExtendTrimEdges(context, executive, E, P, O1, O2) != 1000)
                my_warn(__LINE__, "Problem Extending Lamina/Tangent Edge - Will be Fixed Later");
        } else if (MateEdges(context, executive, E, P, O1, O2) != 1000) {
            my_warn(__LINE__, "Problem Extending Convex Edge - Will be Fixed Later");
        }
        return 1000;
    }

    // A lamina edge has no face on the other side to close a gap against.
    if (!P || edge->IsLamina())
        return 1000;

    GkFace* const A = E->GetFace();
    GkFace* const B = P->GetFace();
    GkTA<GkFace*> shellFaces(0, nullptr, 0);
    executive->GetShellFaces(shellFaces);
    unsigned long where = 0;
    int const aOpen = A && shellFaces.FindElement(A, where);
    int const bOpen = B && shellFaces.FindElement(B, where);
    int const nextToOpening = aOpen || bOpen;

    if (P == E->GetRadial() && !E->IsConvexRadialSector(my_convexity_samples(E), 0)) {
        // Across a tangent edge the opened face is copied where it stands
        // while the kept face moves out: its offset edge is always the
        // distance away. That gap is the opening's rim, closed below like
        // any other edge of an outward shell's opening.
        int const outwardRim = nextToOpening && executive->GetInset() != 1;
        if (E->IsTangentSector(3.0) && O1 && O2 && HaveTangentGaps(10, O1, O2)) {
            if (!outwardRim)
                return 1001;
        } else {
            return 1000;
        }
    }

    if (nextToOpening && executive->GetInset() == 1) {
        int mated = 0;
        if (!aOpen && O1 && B && B->GetSurface()) {
            GkBrep* brep = O1->GetEdge()->GetBrep();
            if (!brep || brep->MateLaminaEdgeToSurface(O1->GetEdge(), *B->GetSurface(), 1.5, 10.0) != 1000)
                my_warn(__LINE__, "Problem Mating Lamina Edge - Will be Fixed Later");
            else
                mated = 1;
        }
        if (!bOpen && O2 && A && A->GetSurface()) {
            GkBrep* brep = O2->GetEdge()->GetBrep();
            if (!brep || brep->MateLaminaEdgeToSurface(O2->GetEdge(), *A->GetSurface(), 1.5, 10.0) != 1000)
                my_warn(__LINE__, "Problem Mating Lamina Edge- Will be Fixed Later");
            else
                mated = 1;
        }
        // Where the kept face's offset, mated onto the opened face's
        // surface, stops short of the opened face, the strip between them is
        // the opening's rim, closed below as an outward shell's is.
        if (!mated || aOpen == bOpen || !O1 || !O2 || !my_rim_left_open(aOpen ? O2 : O1, aOpen ? O1 : O2, tol))
            return 1000;
    }

    GkCurve const* edgeCurve = edge->GetCurve();
    if (!edgeCurve || !edgeCurve->IsKindOf(GK_TYPE_BSPLINE_CURVE)) {
        GK_REPORT(1006);
        return 1006;
    }
    MyWorkingCurves work;
    work.spine = new (context) GkBSplineCurve(*static_cast<GkBSplineCurve const*>(edgeCurve));

    if (O1)
        work.rail1 = my_rail_of(context, O1);
    if (O2)
        work.rail2 = my_rail_of(context, O2);
    if (work.rail1 && work.rail2) {
        GkExtent1d const i1 = work.rail1->GetNaturalInterval();
        GkExtent1d const i2 = work.rail2->GetNaturalInterval();
        if (!i1.IsValueOnBoundary(i2.GetMin(), 1e-12) || !i1.IsValueOnBoundary(i2.GetMax(), 1e-12)) {
            GK_REPORT(1001);
            return 1001;
        }
    }
    if (!work.rail1) {
        status = my_approximate_rail(context, E, d, tol, work.rail2, work.rail1);
        if (status != 1000)
            return status;
    }
    if (!work.rail2) {
        status = my_approximate_rail(context, P, d, tol, work.rail1, work.rail2);
        if (status != 1000)
            return status;
    }

    // Offset edges that already meet close the gap themselves. Only a
    // distance below the gap's bound is used, so the sampling stops once
    // past it: rails a rounding radius apart leave at their first sample.
    double m = 0.0;
    double const gap = 10.0 * edge->GetTolerance();
    GkExtent1d const r2 = work.rail2->GetNaturalInterval();
    status = gk_curve_max_distance_past(*work.rail1, work.rail1->GetNaturalInterval(), *work.rail2, r2.GetMin(),
                                        r2.GetMax(), 30, nullptr, gap, m);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (gap > m) {
        if (O1)
            O1->GetEdge()->SetTolerance(2.0 * m, 1);
        if (O2)
            O2->GetEdge()->SetTolerance(2.0 * m, 1);
        return 1000;
    }

    GkBSplineCurve* const rails[2] = {work.rail1, work.rail2};
    for (int i = 0; i < 2; ++i) {
        if (rails[i]->GetDegree() == 3) {
            status = rails[i]->DampenKnotSpacing(2.0, 3);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
    }

    // Spine ends where the rails start and end.
    GkExtent1d spineInterval = work.spine->GetNaturalInterval();
    for (int end = 0; end < 2; ++end) {
        GkExtent1d const railInterval = work.rail1->GetNaturalInterval();
        double const railT = end == 0 ? railInterval.GetMin() : railInterval.GetMax();
        double const spineT = end == 0 ? spineInterval.GetMin() : spineInterval.GetMax();
        GkVector3d railPoint, spinePoint;
        status = work.rail1->EvaluatePoint(railT, railPoint);
        if (status == 1000)
            status = work.spine->EvaluatePoint(spineT, spinePoint);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (gkos_Fabs(railPoint.DistanceBetween(spinePoint) - d) <= tol)
            continue;
        GkVector3d values[2];
        status = work.rail1->Evaluate(railT, 1, 1, values);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        int found = 0;
        double s = 0.0, distance = 0.0;
        status = work.spine->DropPoint(spineInterval, values[0], &values[1], 1.1 * d, nullptr, found, s, distance);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (found) {
            spineInterval = end == 0 ? GkExtent1d(s, spineInterval.GetMax()) : GkExtent1d(spineInterval.GetMin(), s);
            status = work.spine->Trim(spineInterval);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
    }

    if (work.rail1->GetDegree() > 2 || work.rail2->GetDegree() > 2) {
        GkTA<GkBSplineCurve*> three(0, nullptr, 0);
        three.Add(work.rail1);
        three.Add(work.rail2);
        three.Add(work.spine);
        status = GkBSplineCurve::MakeCurvesCompatible(three, 1e-6);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }

    GkBSplineSurface* S = nullptr;
    if (nextToOpening) {
        if (GkBSplineSurface::CreateTrimmedPlaneFromRuled(context, *work.rail1, *work.rail2, trimCurves,
                                                          trimOrientations, S) != 1000) {
            delete S;
            S = nullptr;
            status = GkBSplineSurface::CreateRuledSurface(context, *work.rail1, *work.rail2, GK_SURF_PARAM_U, S);
            if (status != 1000) {
                delete S;
                GK_REPORT(status);
                return status;
            }
        }
    }

    if (!S) {
        // Torus piece: spine and both rails circular about one axis.
        GkAxis2Placement spinePlacement, placement1, placement2;
        double rs = 0.0, r1 = 0.0, r2r = 0.0, start = 0.0, endAngle = 0.0, a0 = 0.0, a1 = 0.0;
        if (work.spine->IsArc(10, tol, spinePlacement, rs, start, endAngle) &&
            work.rail1->IsArc(10, tol, placement1, r1, a0, a1) && work.rail2->IsArc(10, tol, placement2, r2r, a0, a1)) {
            GkVector3d C, Ap, Bp;
            status = work.spine->EvaluatePoint(work.spine->GetNaturalInterval().GetMin(), C);
            if (status == 1000)
                status = work.rail1->EvaluatePoint(work.rail1->GetNaturalInterval().GetMin(), Ap);
            if (status == 1000)
                status = work.rail2->EvaluatePoint(work.rail2->GetNaturalInterval().GetMin(), Bp);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            double const d1 = C.DistanceBetween(Ap);
            double const d2 = C.DistanceBetween(Bp);
            // Only rails at the same distance from the spine, to rounding,
            // make an exact torus; anything else is left to the pipe.
            if (gkos_Fabs(d1 - d2) < 1e-12 * (my_largest_abs_coordinate(Ap) + 1.0)) {
                double const rho = (d1 + d2) / 2.0;
                if (gkos_Fabs(rs - r1) > gkos_Fabs(rs - r2r)) {
                    GkVector3d const swap = Ap;
                    Ap = Bp;
                    Bp = swap;
                }
                status = GkBSplineCurve::CreateArcFromPoints(context, 3, C, Ap, Bp, GK_NURB_CIRCLE_QUADRATIC,
                                                             work.section);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                GkVector3d const origin = spinePlacement.GetOrigin();
                GkVector3d const axis = spinePlacement.GetZAxis();
                if (rs - rho < -1e-12) {
                    GkExtent1d const sectionInterval = work.section->GetNaturalInterval();
                    GkVector3d const through = origin - (rs + rho) * axis;
                    GkSolutionArray solutions;
                    status = work.section->GlobalPointSolve(sectionInterval, 8, through, tol, nullptr, &axis, 0,
                                                            solutions);
                    if (status != 1000) {
                        GK_REPORT(status);
                        return status;
                    }
                    if (solutions.GetSize() > 0) {
                        double const s = solutions[0].m_sStart.m_dParameters[0];
                        if (gkos_Fabs(s - sectionInterval.GetMin()) > 1e-6) {
                            GkExtent1d kept(sectionInterval.GetMin(), s);
                            status = work.section->Trim(kept);
                            if (status != 1000) {
                                GK_REPORT(status);
                                return status;
                            }
                        }
                    }
                }
                status = GkBSplineSurface::CreateSurfOfRevolution(context, work.section, origin, axis,
                                                                  endAngle - start, S, 0);
                if (status != 1000) {
                    delete S;
                    GK_REPORT(status);
                    return status;
                }
            }
        }
    }

    if (!S) {
        // Cylinder piece: spine and both rails straight.
        GkVector3d spineStart, V, o1, v1, o2, v2;
        if (gkoe_IsLine(*work.spine, 10, tol, spineStart, V) && gkoe_IsLine(*work.rail1, 10, tol, o1, v1) &&
            gkoe_IsLine(*work.rail2, 10, tol, o2, v2)) {
            GkVector3d C, Ap, Bp;
            status = work.spine->EvaluatePoint(work.spine->GetNaturalInterval().GetMin(), C);
            if (status == 1000)
                status = work.rail1->EvaluatePoint(work.rail1->GetNaturalInterval().GetMin(), Ap);
            if (status == 1000)
                status = work.rail2->EvaluatePoint(work.rail2->GetNaturalInterval().GetMin(), Bp);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            double const d1 = C.DistanceBetween(Ap);
            double const d2 = C.DistanceBetween(Bp);
            if (gkos_Fabs(d1 - d2) < 1e-12 * (my_largest_abs_coordinate(Ap) + 1.0)) {
                delete work.section;
                work.section = nullptr;
                status = GkBSplineCurve::CreateArcFromPoints(context, 3, C, Bp, Ap, GK_NURB_CIRCLE_QUADRATIC,
                                                             work.section);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                GkAxis2Placement sectionPlacement;
                double radius = 0.0, s0 = 0.0, s1 = 0.0;
                if (work.section->IsArc(10, tol, sectionPlacement, radius, s0, s1)) {
                    status = GkBSplineSurface::CreateLinearSweep(context, *work.section, V, S);
                    if (status != 1000) {
                        delete S;
                        GK_REPORT(status);
                        return status;
                    }
                }
            }
        }
    }

    if (!S) {
        GkCircularCrossSectionFSG generator(0, 0.05, 0, 0);
        status = generator.CreateSurfaceFromCurves(context, *work.spine, *work.rail1, *work.rail2, tol, 0, nullptr,
                                                   nullptr, nullptr, nullptr, S);
        if (status != 1000) {
            delete S;
            GK_REPORT(status);
            return status;
        }
        // A pipe that comes back empty leaves the gap open: not a success.
        if (!S) {
            GK_REPORT(1001);
            return 1001;
        }
    }

    if (m_bAddAnalytics) {
        GkSurface* copy = nullptr;
        // The surface goes once copied, or with an exhausted heap's exception.
        try {
            status = S->CopyAndAddAnalytics(context, copy);
        } catch (...) {
            delete S;
            throw;
        }
        delete S;
        if (status != 1000) {
            delete copy;
            GK_REPORT(status);
            return status;
        }
        surface = copy;
    } else {
        surface = S;
    }
    return 1000;
}

GkStatus GkOffsetGeometryCreation::MateEdges(const GkContext& context, GkOffsetExecutive* executive,
                                             const GkEdgeuse* E, const GkEdgeuse* P, GkEdgeuse* O1, GkEdgeuse* O2)
{
    if (!executive || !E || !E->GetEdge()) {
        GK_REPORT(1006);
        return 1006;
    }
    GkSurface* X[2] = {nullptr, nullptr};
    GkExtent2d D[2];
    GkEdgeuse* const offsets[2] = {O1, O2};
    long status;
    for (int k = 0; k < 2; ++k) {
        GkFace* face = offsets[k] ? offsets[k]->GetFace() : nullptr;
        if (!face || !face->GetSurface()) {
            GK_REPORT(1006);
            return 1006;
        }
        status = executive->GetCreateExtendedSurface(face->GetSurface(), D[k], X[k]);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (!X[k]) {
            GK_REPORT(1006);
            return 1006;
        }
    }
    GkTA<GkCurve*> curves(0, nullptr, 0);
    GkTA<GkCurve*> uv1(0, nullptr, 0);
    GkTA<GkCurve*> uv2(0, nullptr, 0);
    struct Release {
        GkTA<GkCurve*>* lists[3];
        ~Release()
        {
            for (int k = 0; k < 3; ++k)
                for (unsigned long i = 0; i < lists[k]->GetSize(); ++i)
                    delete (*lists[k])[i];
        }
    } release{{&curves, &uv1, &uv2}};
    GkBrep const* brep = E->GetEdge()->GetBrep();
    double const distance = (brep ? brep->GetTolerance() : 0.00001) / 4.0;
    double const angle = 0.17453292519943295;
    int const useEdges[2] = {1, 1};
    int planar = 0;
    status = my_plane_pair_line(context, *X[0], D[0], *X[1], D[1], curves, uv1, uv2, planar);
    if (status == 1000 && !planar) {
        GkSurface const* const extended[2] = {X[0], X[1]};
        GkSurface const* const made[2] = {offsets[0]->GetFace()->GetSurface(), offsets[1]->GetFace()->GetSurface()};
        status = my_plane_cylinder_circle(context, *E->GetEdge(), extended, D, made, curves, uv1, uv2, planar);
    }
    if (status == 1000 && !planar)
        status = X[0]->GlobalSurfaceIntersect(context, D[0], *X[1], D[1], useEdges, &distance, &angle, &curves,
                                              &uv1, &uv2, nullptr, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    double best = 1e20;
    unsigned long bestIndex = 99999;
    GkExtent1d bestInterval;
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        GkCurve* first = i < uv1.GetSize() ? uv1[i] : nullptr;
        GkCurve* second = i < uv2.GetSize() ? uv2[i] : nullptr;
        if (!first || !second) {
            GK_REPORT(1001);
            return 1001;
        }
        if (!first->IsKindOf(GK_TYPE_BSPLINE_CURVE) || !second->IsKindOf(GK_TYPE_BSPLINE_CURVE) || !curves[i]) {
            GK_REPORT(1006);
            return 1006;
        }
        int found = 0;
        GkExtent1d interval;
        status = TrimExtendedEdge(context, executive, E, P, O1, O2, curves[i], static_cast<GkBSplineCurve*>(first),
                                  static_cast<GkBSplineCurve*>(second), found, interval);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (!found)
            continue;
        if (curves.GetSize() == 1) {
            bestIndex = 0;
            bestInterval = interval;
            break;
        }
        GkVector3d onCurve, onEdge;
        GkEdgeuse const* reference = E->GetMate() ? E->GetMate()->GetMate() : nullptr;
        status = curves[i]->EvaluatePoint(interval.Evaluate(0.5), onCurve);
        if (status == 1000)
            status = reference ? reference->NormalizedEvaluate(0.5, 0, onEdge, nullptr) : 1006;
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        double const gap = onCurve.DistanceBetween(onEdge);
        if (gap < best) {
            best = gap;
            bestIndex = i;
            bestInterval = interval;
        }
    }
    if (bestIndex > 99998)
        return 1001;
    GkCurve* curve = curves[bestIndex];
    GkBSplineCurve* first = static_cast<GkBSplineCurve*>(uv1[bestIndex]);
    GkBSplineCurve* second = static_cast<GkBSplineCurve*>(uv2[bestIndex]);
    curves[bestIndex] = nullptr;
    uv1[bestIndex] = nullptr;
    uv2[bestIndex] = nullptr;
    GkExtent1d range = bestInterval;
    status = curve->Trim(range);
    if (status == 1000) {
        range = bestInterval;
        status = first->Trim(range);
    }
    if (status == 1000) {
        range = bestInterval;
        status = second->Trim(range);
    }
    GkCurve* copy = nullptr;
    if (status == 1000)
        status = curve->Copy(context, copy);
    if (status != 1000) {
        delete curve;
        delete first;
        delete second;
        delete copy;
        GK_REPORT(status);
        return status;
    }
    // The copy is the curve to the bit until the first call reverses it.
    GkOffsetEdgeVotes votes(curve, copy);
    status = ReplaceEdgeCurves(O1, curve, first, E);
    if (status != 1000) {
        delete copy;
        delete second;
        GK_REPORT(status);
        return status;
    }
    status = ReplaceEdgeCurves(O2, copy, second, P);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}
