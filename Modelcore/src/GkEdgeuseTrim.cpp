// Building an edgeuse's UV trim curve: a curve on the face's surface taken as
// it is, else projections of growing and shrinking tolerance, a choice between
// the two images of a seam edge, and sampling when every projection fails.

#include "GkEdgeuse.h"

#include "GkBSplineCurve.h"
#include "GkCacheMgr.h"
#include "GkCrvOnSurf.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfOfRevolution.h"
#include "GkTArray.h"

#define GK_EU_REPORT(code) gkos_ErrorMessage((long)(code), "GkEdgeuse", __LINE__, (unsigned short const*)0)

namespace {

GkSurfaceCache* my_surface_cache(const GkSurface* surface)
{
    GkCacheObj* cache = GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface);
    if (!cache)
        cache = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, surface);
    if (cache && !cache->IsKindOf(15100))
        return nullptr;
    return static_cast<GkSurfaceCache*>(cache);
}

// Whether the surface has a cache of either kind already.
int my_has_surface_cache(const GkSurface* surface)
{
    return GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface) ||
           GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, surface);
}

void my_clear(GkTA<GkBSplineCurve*>& candidates)
{
    for (unsigned long i = 0; i < candidates.GetSize(); ++i)
        delete candidates[i];
    // Emptied, not released: the caller's buffer serves the next attempt.
    candidates.ReSet();
}

void my_remove(GkTA<GkBSplineCurve*>& candidates, unsigned long index)
{
    delete candidates[index];
    candidates.RemoveAt(index, 1);
}

long my_uv_at(const GkBSplineCurve& curve, double t, GkVector2d& uv)
{
    GkVector3d q;
    long status = curve.EvaluatePoint(t, q);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    uv = GkVector2d(q.x, q.y);
    return 1000;
}

// On a surface closed in u or v a point on the seam has two images; a sample
// that jumps more than half the domain from the previous one is moved to the
// image on the previous one's side when that image is the same surface point.
// Without this a closed edge's last sample lands on the far side and the
// interpolated curve runs back across the whole domain.
long my_stay_on_side(const GkSurface& surface, const GkExtent2d& domain, const GkVector3d& previous,
                     double tolerance, GkVector3d& uv)
{
    const GkVector2d size = domain.GetSize();
    for (int direction = 0; direction < 2; ++direction) {
        const double period = direction == 0 ? size.x : size.y;
        const double jump = direction == 0 ? uv.x - previous.x : uv.y - previous.y;
        if (period <= 0.0 || gkos_Fabs(jump) <= 0.5 * period)
            continue;
        GkVector3d other = uv;
        if (direction == 0)
            other.x -= jump > 0.0 ? period : -period;
        else
            other.y -= jump > 0.0 ? period : -period;
        const GkVector2d here(uv.x, uv.y), there(other.x, other.y);
        if (!domain.ContainsPoint2d(there, 1e-12 * (period + 1.0)))
            continue;
        GkVector3d p, q;
        long status = surface.EvaluatePoint(here, p);
        if (status == 1000)
            status = surface.EvaluatePoint(domain.ClampPoint2d(there), q);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return status;
        }
        if ((p - q).Length() <= tolerance)
            uv = GkVector3d(domain.ClampPoint2d(there).x, domain.ClampPoint2d(there).y, 0.0);
    }
    return 1000;
}

// What the choice between two candidates leaves.
enum { MY_GO_ON = 0, MY_NEXT_ATTEMPT = 1 };

struct my_Choice {
    const GkEdgeuse* edgeuse;
    const GkSurface* surface;
    GkExtent2d domain;
    GkExtent1d interval;
    double projectionTolerance;
};

// One neighbour pass: clockwise (near the neighbour's end) or counter-clockwise
// (near its start). Removes at most one candidate.
long my_neighbour_pass(const my_Choice& choice, int clockwise, const GkVector2d& W, const GkVector2d& X, int wSingular,
                       int xSingular, const GkVector2d& Z, const GkVector2d& Z1, int vSeparated,
                       GkTA<GkBSplineCurve*>& candidates)
{
    const GkEdge* edge = choice.edgeuse->GetEdge();
    const GkVector2d size = choice.domain.GetSize();
    const double band = (clockwise ? 1e-4 : 1e-6) * (vSeparated ? size.y : size.x);
    GkEdgeuse* n = clockwise ? choice.edgeuse->GetCWEdgeuse() : choice.edgeuse->GetCCWEdgeuse();
    // A ring always leads back to this use's edge; the cap only guards a
    // damaged ring.
    for (unsigned long guard = 0; guard < 1000000 && candidates.GetSize() == 2 && n && n->GetEdge() != edge;
         ++guard) {
        GkVector3d p;
        long status = n->NormalizedEvaluate(clockwise ? 0.99 : 0.01, 0, p, nullptr);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return status;
        }
        GkSolutionArray solutions;
        status = choice.surface->GlobalPointSolve(choice.domain, 3, p, choice.projectionTolerance, nullptr, 1,
                                                  solutions);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return status;
        }
        GkVector2d a = choice.domain.Evaluate(0.5, 0.5);
        if (solutions.GetSize() > 0) {
            a = GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
            const int nearerW = (a - W).Length() < (a - X).Length();
            // Near a pole the neighbour says nothing about the side.
            if ((nearerW && wSingular) || (!nearerW && xSingular))
                return 1000;
            if (solutions.GetSize() > 1) {
                const double coordinate = vSeparated ? a.y : a.x;
                const double lo = vSeparated ? choice.domain.GetMin().y : choice.domain.GetMin().x;
                const double hi = vSeparated ? choice.domain.GetMax().y : choice.domain.GetMax().x;
                if (coordinate > hi - band || coordinate < lo + band) {
                    // A neighbour on the seam whose next use is the other use
                    // of its own edge turns there about a pole onto the far
                    // side of the seam: what lies beyond says nothing about
                    // this side, in either pass.
                    GkEdgeuse* next = clockwise ? n->GetCWEdgeuse() : n->GetCCWEdgeuse();
                    if (next && next->GetEdge() == n->GetEdge())
                        return 1000;
                    n = next;
                    continue;
                }
            }
        }
        const GkVector2d d0 = Z - a;
        const GkVector2d d1 = Z1 - a;
        auto offset = [&size](const GkVector2d& d) {
            double e = 1e300;
            if (size.x > 0.0)
                e = gkos_Fabs(d.x) / size.x;
            if (size.y > 0.0 && gkos_Fabs(d.y) / size.y < e)
                e = gkos_Fabs(d.y) / size.y;
            return e;
        };
        const double e0 = offset(d0);
        const double e1 = offset(d1);
        if (e1 / 10.0 > e0)
            my_remove(candidates, 1);
        else if (e0 / 10.0 > e1)
            my_remove(candidates, 0);
        return 1000;
    }
    return 1000;
}

// Keeps the image of a seam edge on the face's side: neighbours first, then
// the edgeuse's own binormal.
long my_choose_between_two(const my_Choice& choice, GkTA<GkBSplineCurve*>& candidates, int& outcome)
{
    outcome = MY_GO_ON;
    const GkExtent1d& I = choice.interval;
    const double m = I.Evaluate(0.48765);
    GkVector2d W, X, Z, Z1;
    long status = my_uv_at(*candidates[0], I.GetMin(), W);
    if (status == 1000)
        status = my_uv_at(*candidates[0], I.GetMax(), X);
    if (status == 1000)
        status = my_uv_at(*candidates[0], m, Z);
    if (status == 1000)
        status = my_uv_at(*candidates[1], m, Z1);
    if (status != 1000)
        return status;
    GkSurfParamType direction = 0;
    const int wSingular = choice.surface->IsSingularity(W, direction) ? 1 : 0;
    const int xSingular = choice.surface->IsSingularity(X, direction) ? 1 : 0;
    Z = choice.domain.ClampPoint2d(Z);
    const int vSeparated = gkos_Fabs(Z.y - Z1.y) > gkos_Fabs(Z.x - Z1.x) ? 1 : 0;

    status = my_neighbour_pass(choice, 1, W, X, wSingular, xSingular, Z, Z1, vSeparated, candidates);
    if (status == 1000)
        status = my_neighbour_pass(choice, 0, W, X, wSingular, xSingular, Z, Z1, vSeparated, candidates);
    if (status != 1000 || candidates.GetSize() != 2)
        return status;

    GkVector3d P, B, T;
    status = choice.edgeuse->EvaluateBinormal(m, 1, P, B, &T, nullptr, nullptr);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    GkVector2d V0, V1;
    status = my_uv_at(*candidates[0], m, V0);
    if (status == 1000)
        status = my_uv_at(*candidates[1], m, V1);
    if (status != 1000)
        return status;
    GkVector3d S0, Su0, Sv0, S1, Su1, Sv1;
    status = choice.surface->Evaluate1stDerivatives(choice.domain.ClampPoint2d(V0), 1, 1, S0, Su0, Sv0);
    if (status == 1000)
        status = choice.surface->Evaluate1stDerivatives(choice.domain.ClampPoint2d(V1), 1, 1, S1, Su1, Sv1);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    const double tol = choice.edgeuse->GetEdge()->GetTolerance();
    const double dist0 = (S0 - P).Length();
    const double dist1 = (S1 - P).Length();
    if (dist0 < dist1 / 100.0 && dist1 > tol / 1000.0) {
        my_remove(candidates, 1);
        return 1000;
    }
    if (dist1 < dist0 / 100.0 && dist0 > tol / 1000.0) {
        my_remove(candidates, 0);
        return 1000;
    }
    double aUB0, aVB0, aUB1, aVB1, aUT0, aVT0, aUT1, aVT1;
    status = Su0.AngleBetween(B, aUB0);
    if (status == 1000)
        status = Sv0.AngleBetween(B, aVB0);
    if (status == 1000)
        status = Su1.AngleBetween(B, aUB1);
    if (status == 1000)
        status = Sv1.AngleBetween(B, aVB1);
    if (status == 1000)
        status = Su0.AngleBetween(T, aUT0);
    if (status == 1000)
        status = Sv0.AngleBetween(T, aVT0);
    if (status == 1000)
        status = Su1.AngleBetween(T, aUT1);
    if (status == 1000)
        status = Sv1.AngleBetween(T, aVT1);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    const double pi = 3.14159265358979323846;
    double* toTangent[4] = {&aUT0, &aVT0, &aUT1, &aVT1};
    for (double* angle : toTangent)
        if (*angle > pi / 2.0)
            *angle = pi - *angle;
    const double twoDegrees = 0.03490658503988659;
    int alongV = aVT0 < twoDegrees || aVT1 < twoDegrees;
    int alongU = !alongV && (aUT0 < twoDegrees || aUT1 < twoDegrees);
    if (!alongV && !alongU)
        return 1000;
    // Along v the face lies towards growing or shrinking u, and the other way.
    const double b0 = alongV ? aUB0 : aVB0;
    const double b1 = alongV ? aUB1 : aVB1;
    const double c0 = alongV ? V0.x : V0.y;
    const double c1 = alongV ? V1.x : V1.y;
    for (int k = 10; k <= 90; k += 10) {
        const double cone = k * pi / 180.0;
        if (gkos_Fabs(b0) < cone || gkos_Fabs(b1) < cone) {
            my_remove(candidates, c0 < c1 ? 1 : 0);
            return 1000;
        }
        if (gkos_Fabs(b0) > pi - cone || gkos_Fabs(b1) > pi - cone) {
            my_remove(candidates, c0 > c1 ? 1 : 0);
            return 1000;
        }
    }
    outcome = MY_NEXT_ATTEMPT;
    return 1000;
}

// The image of an edge curve on a cone or cylinder, whose points drop onto
// the surface in closed form (the net's circles turn by a known polar map,
// its rulings are linear in the height). The image of an arc of a plane
// section is smooth, so cubic Hermite pieces through exact images, with their
// exact parameter derivatives, follow it closely: each piece is checked in
// space against the edge between its ends and halved until it holds. The
// pieces join at the edge's parameters like a marched drop's, so the curve
// has the same form. Anything the closed form cannot answer plainly (a point
// off the surface, near the apex or outside the face's domain, an image that
// jumps across the seam, a piece that will not settle) leaves made null and
// the projections do the work.
struct my_Image {
    double t;
    GkVector3d point;
    GkVector2d uv[2];  // from the left and from the right
    GkVector2d duv[2]; // d(u, v)/dt from the left and from the right
};

// The image of the edge point at t from one side. Near a seam the surface
// answers both copies; a copy off the point is no image, and of two that both
// lie on it (the point is on the seam) the one nearest near is taken, or none
// without near.
int my_drop_point(const GkSurface& surface, const GkExtent2d& domain, const GkVector3d& point, double tolerance,
                  const GkVector2d* near, GkVector2d& uv)
{
    GkSolution buffer[4];
    GkSolutionArray solutions(4, buffer);
    long status = surface.DropPointFast(domain, 3, point, nullptr, tolerance, nullptr, 1, solutions);
    if (status != 1000)
        return 0;
    const GkVector2d size = domain.GetSize();
    const double same = 1e-9 * (size.Length() + 1.0);
    int found = 0;
    for (unsigned long k = 0; k < solutions.GetSize(); ++k) {
        if (!(solutions[k].m_sStart.m_dValue <= tolerance))
            continue;
        GkVector2d candidate(solutions[k].m_sStart.m_dParameters[0], solutions[k].m_sStart.m_dParameters[1]);
        if (!domain.ContainsPoint2d(candidate, same))
            continue;
        candidate = domain.ClampPoint2d(candidate);
        if (found && (candidate - uv).Length() <= same)
            continue;
        if (found && !near)
            return 0;
        if (!found || (candidate - *near).Length() < (uv - *near).Length())
            uv = candidate;
        found = 1;
    }
    return found;
}

long my_image_at(const GkSurface& surface, const GkExtent2d& domain, const GkBSplineCurve& curve, double t,
                 int first, int last, double tolerance, const GkVector2d* near, my_Image& image, int& ok)
{
    ok = 0;
    image.t = t;
    for (int side = 0; side < 2; ++side) {
        // One side at an end of the interval: the curve does not go on.
        if ((first && side == 0) || (last && side == 1))
            continue;
        GkVector3d values[2];
        long status = curve.Evaluate(t, 1, side == 0 ? 1 : 0, values);
        if (status != 1000)
            return 1000;
        image.point = values[0];
        GkVector2d uv;
        if (!my_drop_point(surface, domain, values[0], tolerance, near, uv))
            return 1000;
        GkVector3d S, Su, Sv;
        status = surface.Evaluate1stDerivatives(uv, 1, 1, S, Su, Sv);
        if (status != 1000)
            return 1000;
        // The tangent in parameters: C' = Su u' + Sv v', solved in the least
        // squares sense; a degenerate frame (the apex) is no place for it.
        const double a = Su.Dot(Su), b = Su.Dot(Sv), c = Sv.Dot(Sv);
        const double det = a * c - b * b;
        if (!(det > 1e-12 * a * c) || !(a > 0.0) || !(c > 0.0))
            return 1000;
        const double pu = Su.Dot(values[1]), pv = Sv.Dot(values[1]);
        image.uv[side] = uv;
        image.duv[side] = GkVector2d((c * pu - b * pv) / det, (a * pv - b * pu) / det);
    }
    if (first) {
        image.uv[0] = image.uv[1];
        image.duv[0] = image.duv[1];
    } else if (last) {
        image.uv[1] = image.uv[0];
        image.duv[1] = image.duv[0];
    } else if ((image.uv[0] - image.uv[1]).Length() > 1e-9 * (domain.GetSize().Length() + 1.0)) {
        return 1000; // the sides part: a seam crossing
    }
    ok = 1;
    return 1000;
}

// The image of an end of the interval: on a seam the copy on the side of the
// curve's next point inwards.
long my_end_image(const GkSurface& surface, const GkExtent2d& domain, const GkBSplineCurve& curve,
                  const GkExtent1d& I, int last, double tolerance, my_Image& image, int& ok)
{
    my_Image inward;
    long status = my_image_at(surface, domain, curve, I.Evaluate(last ? 1.0 - 1e-4 : 1e-4), 0, 0, tolerance,
                              nullptr, inward, ok);
    if (status != 1000 || !ok)
        return status;
    return my_image_at(surface, domain, curve, last ? I.GetMax() : I.GetMin(), !last, last, tolerance, &inward.uv[0],
                       image, ok);
}

GkVector2d my_hermite(const my_Image& A, const my_Image& B, double s)
{
    const double h = B.t - A.t;
    const GkVector2d P0 = A.uv[1], P3 = B.uv[0];
    const GkVector2d P1 = P0 + A.duv[1] * (h / 3.0), P2 = P3 - B.duv[0] * (h / 3.0);
    const double r = 1.0 - s;
    return P0 * (r * r * r) + P1 * (3.0 * r * r * s) + P2 * (3.0 * r * s * s) + P3 * (s * s * s);
}

long my_closed_form_image(const GkContext& context, const GkSurface& surface, const GkExtent2d& domain,
                          const GkBSplineCurve& curve, const GkExtent1d& I, double tolerance, double& deviation,
                          GkBSplineCurve*& made)
{
    made = nullptr;
    if (!surface.IsKindOf(15012) || !static_cast<const GkSurfOfRevolution&>(surface).HavePolarConversion())
        return 1000;
    const double length = I.GetLength();
    if (!(length > 0.0) || !(tolerance > 0.0))
        return 1000;
    // The pieces start at the edge curve's knots inside the interval.
    GkTA<double> knots(context);
    if (curve.GetKnots(knots, nullptr) != 1000)
        return 1000;
    GkTA<my_Image> done(context);
    GkTA<my_Image> pending(context);
    my_Image image;
    int ok = 0;
    my_end_image(surface, domain, curve, I, 0, tolerance, image, ok);
    if (!ok)
        return 1000;
    done.Add(image);
    for (unsigned long k = knots.GetSize() + 1; k-- > 0;) {
        const int end = k == knots.GetSize();
        const double t = end ? I.GetMax() : knots[k];
        if (!end && !(t > I.GetMin() + 1e-9 * length && t < I.GetMax() - 1e-9 * length))
            continue;
        if (end)
            my_end_image(surface, domain, curve, I, 1, tolerance, image, ok);
        else
            my_image_at(surface, domain, curve, t, 0, 0, tolerance, nullptr, image, ok);
        if (!ok)
            return 1000;
        pending.Add(image);
    }
    const GkVector2d size = domain.GetSize();
    const double fit = tolerance / 2.0;
    double worst = 0.0;
    static const double checks[3] = {0.25, 0.5, 0.75};
    while (pending.GetSize() > 0) {
        const my_Image& A = done[done.GetSize() - 1];
        const my_Image B = pending[pending.GetSize() - 1];
        // An image that jumps by half the domain has crossed the seam.
        if (gkos_Fabs(B.uv[0].x - A.uv[1].x) > 0.5 * size.x || gkos_Fabs(B.uv[0].y - A.uv[1].y) > 0.5 * size.y)
            return 1000;
        double gap = 0.0;
        for (double s : checks) {
            GkVector3d C, S;
            if (curve.EvaluatePoint(A.t + s * (B.t - A.t), C) != 1000 ||
                surface.EvaluatePoint(my_hermite(A, B, s), S) != 1000)
                return 1000;
            const double d = (S - C).Length();
            gap = d > gap ? d : gap;
        }
        if (gap <= fit) {
            worst = gap > worst ? gap : worst;
            done.Add(B);
            pending.RemoveAt(pending.GetSize() - 1, 1);
            continue;
        }
        const double mid = 0.5 * (A.t + B.t);
        if (!(B.t - A.t > 1e-6 * length) || done.GetSize() + pending.GetSize() > 1000)
            return 1000;
        my_image_at(surface, domain, curve, mid, 0, 0, tolerance, nullptr, image, ok);
        if (!ok)
            return 1000;
        pending.Add(image);
    }
    // One cubic Bezier piece per step, joined at the steps' parameters.
    GkTA<GkVector3d> points(context);
    GkTA<double> breaks(context);
    GkTA<unsigned long> multiplicities(context);
    for (unsigned long k = 0; k < done.GetSize(); ++k) {
        breaks.Add(done[k].t);
        multiplicities.Add(k == 0 || k + 1 == done.GetSize() ? 4 : 3);
        if (k == 0)
            continue;
        const my_Image& A = done[k - 1];
        const my_Image& B = done[k];
        const double h = B.t - A.t;
        const GkVector2d P0 = A.uv[1], P3 = B.uv[0];
        const GkVector2d P1 = P0 + A.duv[1] * (h / 3.0), P2 = P3 - B.duv[0] * (h / 3.0);
        if (k == 1)
            points.Add(GkVector3d(P0.x, P0.y, 0.0));
        points.Add(GkVector3d(P1.x, P1.y, 0.0));
        points.Add(GkVector3d(P2.x, P2.y, 0.0));
        points.Add(GkVector3d(P3.x, P3.y, 0.0));
    }
    GkBSplineCurve* curveMade = nullptr;
    long status = GkBSplineCurve::CreateCanonical(context, 2, 3, points, GK_BSPLINE_FORM_UNSPECIFIED, multiplicities,
                                                  breaks, (GkKnotType)1, nullptr, nullptr, curveMade);
    if (status != 1000 || !curveMade) {
        delete curveMade;
        return 1000;
    }
    deviation = worst;
    made = curveMade;
    return 1000;
}

// The image of the edge as the interpolant of the closest points of the
// surface's domain to samples of the edge. With check > 0 an interpolant that
// strays further than check from the projection between the samples is not
// taken: curve stays null.
long my_sampled_image(const GkContext& context, const GkSurface& surface, const GkExtent2d& domain,
                      const GkBSplineCurve& edgeCurve, const GkExtent1d& I, double tolerance, int samples,
                      double check, GkBSplineCurve*& curve)
{
    curve = nullptr;
    // A checked image is a trial that may fail quietly: the caller goes on.
#define GK_EU_REPORT_UNLESS_TRIAL(code)                                                                            \
    do {                                                                                                           \
        if (!(check > 0.0))                                                                                        \
            GK_EU_REPORT(code);                                                                                    \
    } while (0)
    const double spacing = 1e-6 * (domain.GetSize().Length() + 1.0);
    GkTA<GkVector3d> points(context);
    GkTA<double> parameters(context);
    for (int j = 0; j <= samples; ++j) {
        const double t = I.Evaluate(double(j) / samples);
        GkVector3d values[2];
        long status = edgeCurve.Evaluate(t, 1, 1, values);
        if (status != 1000) {
            GK_EU_REPORT_UNLESS_TRIAL(status);
            return status;
        }
        GkSolutionArray solutions;
        status = surface.GlobalPointSolve(domain, 3, values[0], tolerance, nullptr, 1, solutions);
        if (status != 1000) {
            GK_EU_REPORT_UNLESS_TRIAL(status);
            return status;
        }
        if (solutions.GetSize() == 0)
            continue;
        GkVector3d uv(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1], 0.0);
        if (points.GetSize() > 0) {
            status = my_stay_on_side(surface, domain, points[points.GetSize() - 1], tolerance, uv);
            if (status != 1000)
                return status;
        }
        if (j == samples || points.GetSize() == 0 || (uv - points[points.GetSize() - 1]).Length() > spacing) {
            points.Add(uv);
            parameters.Add(t);
        }
    }
    if (points.GetSize() == 0) {
        GK_EU_REPORT_UNLESS_TRIAL(1001);
        return 1001;
    }
    GkBSplineCurve* result = nullptr;
    if (points.GetSize() == 1) {
        long status = GkBSplineCurve::CreateDegenerateCurve(context, 2, points[0], result);
        if (status != 1000 || !result) {
            delete result;
            status = status != 1000 ? status : 1006;
            GK_EU_REPORT_UNLESS_TRIAL(status);
            return status;
        }
        curve = result;
        return 1000;
    }
    long status = GkBSplineCurve::InterpolatePoints(context, points, &parameters, 3, nullptr, nullptr, 0,
                                                    (GkInterpolationType)1, result);
    if (status != 1000 || !result) {
        delete result;
        result = nullptr;
        // A trim curve lives in UV and spans the edge's parameters like the
        // interpolated one would.
        status = GkBSplineCurve::CreateLineSegment(context, 2, points[0], points[points.GetSize() - 1], result, 0);
        if (status == 1000 && result)
            status = result->EditParameterization(GkExtent1d(I));
        if (status != 1000 || !result) {
            delete result;
            status = status != 1000 ? status : 1001;
            GK_EU_REPORT_UNLESS_TRIAL(status);
            return status;
        }
    }
    if (check > 0.0) {
        // Between the samples the interpolant must stay within check of the
        // edge's own projection across it (running ahead or behind along it
        // leaves the face as it is), or the image is not taken.
        for (int j = 0; j < samples; ++j) {
            const double t = I.Evaluate((j + 0.5) / samples);
            GkVector3d onEdge[2], image, uv;
            long status = edgeCurve.Evaluate(t, 1, 1, onEdge);
            if (status == 1000)
                status = result->EvaluatePoint(t, uv);
            if (status == 1000)
                status = surface.EvaluatePoint(domain.ClampPoint2d(GkVector2d(uv.x, uv.y)), image);
            GkSolutionArray solutions;
            if (status == 1000)
                status = surface.GlobalPointSolve(domain, 3, onEdge[0], tolerance, nullptr, 1, solutions);
            GkVector3d foot[4];
            if (status == 1000 && solutions.GetSize() > 0)
                status = surface.Evaluate(
                    GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]), 1, 1,
                    0, 0, 0, foot);
            if (status != 1000 || solutions.GetSize() == 0) {
                delete result;
                return 1000;
            }
            // The edge's direction laid in the surface's tangent plane there.
            GkVector3d normal = foot[1] * foot[2];
            GkVector3d along = onEdge[1];
            if (normal.LengthSquared() > 1e-24)
                along = along - normal * (along.Dot(normal) / normal.LengthSquared());
            GkVector3d across = image - foot[0];
            if (along.LengthSquared() > 1e-24)
                across = across - along * (across.Dot(along) / along.LengthSquared());
            if (!(across.Length() <= check)) {
                delete result;
                return 1000;
            }
        }
    }
    curve = result;
    return 1000;
}
#undef GK_EU_REPORT_UNLESS_TRIAL

} // namespace

long GkEdgeuse::CreateUVTrimCurve(double& deviation, GkBSplineCurve*& curve, GkSurface* surfaceIn) const
{
    curve = nullptr;
    GkFaceuse* faceuse = GetFaceuse();
    if (!faceuse) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    GkFace* face = faceuse->GetFace();
    GkEdge* edge = GetEdge();
    const GkSurface* surface = surfaceIn ? surfaceIn : (face ? face->GetSurface() : nullptr);
    GkContext const* context = GetContext();
    if (!face || !edge || !surface || !context) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    const GkExtent2d domain = face->GetUVDomain();
    // The projections read the surface untrimmed and with its boundary
    // curves: a cache already there is switched so for the call. A surface
    // without one is left to make it when a projection needs its tree, made
    // in that state already; most analytic surfaces drop their points in
    // closed form and never do, and building every sphere's tree up front
    // was the costliest step of reading parts made of them.
    GkSurfaceCache* cache = nullptr;
    if (my_has_surface_cache(surface)) {
        cache = my_surface_cache(surface);
        if (!cache) {
            GK_EU_REPORT(1006);
            return 1006;
        }
    }
    int unusedBoundaries = 1, unusedTrims = 0;
    GkCacheCheckOutIn held(cache);
    GkTemporaryChangeValue<int> boundaries(cache ? cache->m_bProcessBoundaryCurves : unusedBoundaries, 1);
    GkTemporaryChangeValue<int> trims(cache ? cache->m_bTrimsImplanted : unusedTrims, 0);

    GkCurve* rawCurve = edge->GetCurve();
    const GkBSplineCurve* edgeCurve =
        rawCurve && rawCurve->IsKindOf(14033) ? static_cast<const GkBSplineCurve*>(rawCurve) : nullptr;
    const GkExtent1d I = edge->GetInterval();

    // A curve on this very surface carries its image already.
    GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
    if (edgeCurve && edgeCurve->IsKindOf(15210) && primary && m_eOrientation == primary->GetOrientation() &&
        static_cast<const GkCrvOnSurf*>(edgeCurve)->GetBaseSurface() == surface) {
        const GkCurve* uvCurve = static_cast<const GkCrvOnSurf*>(edgeCurve)->GetUVCurve();
        GkCurve* copy = nullptr;
        long status = uvCurve ? uvCurve->Copy(*context, copy) : 1006;
        if (status != 1000 || !copy) {
            delete copy;
            status = status != 1000 ? status : 1006;
            GK_EU_REPORT(status);
            return status;
        }
        if (!copy->IsKindOf(14033)) {
            delete copy;
            GK_EU_REPORT(1006);
            return 1006;
        }
        deviation = 0.0;
        curve = static_cast<GkBSplineCurve*>(copy);
        return 1000;
    }
    // Projections and sampling both need the B-spline form of the edge.
    if (!edgeCurve) {
        GK_EU_REPORT(1006);
        return 1006;
    }

    {
        GkBSplineCurve* exact = nullptr;
        double fitted = 0.0;
        my_closed_form_image(*context, *surface, domain, *edgeCurve, I, edge->GetTolerance() / 2.0, fitted, exact);
        if (exact) {
            deviation = fitted;
            curve = exact;
            return 1000;
        }
    }

    GkBSplineCurve* buffer[16] = {};
    GkTA<GkBSplineCurve*> candidates(16, buffer, 0);
    GkObjsDelete<GkBSplineCurve*> candidatesGuard(&candidates);
    double projectionTolerance = edge->GetTolerance();
    // The first attempt follows the projection far inside the edge's
    // tolerance: where a trim is given in model space only, the face ends
    // where the trim's projection runs, and on a narrow face an image that
    // wanders within the tolerance moves the area by parts in 1e5. A curve
    // straying past the surface's edge defeats that drop (it cannot come so
    // close to a surface it leaves); its closest points on the surface,
    // sampled and interpolated, are taken instead when they keep within what
    // the looser drops allow. Anything else falls back on those. A surface
    // closed on itself is left to them: there the choice of an edge's image
    // at the seam is made at their tolerances.
    static const double factors[6] = {0.005, 0.5, 1.0, 0.01, 10.0, 25.0};
    const int open = !surface->IsClosed(domain, GK_SURF_PARAM_U, nullptr) &&
                     !surface->IsClosed(domain, GK_SURF_PARAM_V, nullptr);
    for (int attempt = open ? 0 : 1; attempt < 6; ++attempt) {
        my_clear(candidates);
        if (attempt == 1 && open) {
            GkBSplineCurve* sampled = nullptr;
            long const status =
                my_sampled_image(*context, *surface, domain, *edgeCurve, I, edge->GetTolerance(),
                                 100, 0.5 * edge->GetTolerance(), sampled);
            if (status == 1000 && sampled) {
                deviation = 0.0;
                curve = sampled;
                return 1000;
            }
            delete sampled;
        }
        const double tolerance = edge->GetTolerance() * factors[attempt];
        double secondMeasure = 0.0;
        // The last two attempts trace the drop so that pieces leaving the
        // surface are cut off; their retries fall back to the plain drop.
        long status = attempt >= 4 ? surface->DropAndTrimCurve(*context, domain, *edgeCurve, I, tolerance, deviation,
                                                               secondMeasure, candidates, 0, 0)
                                   : surface->DropCurve(*context, domain, *edgeCurve, I, tolerance, deviation,
                                                        secondMeasure, candidates);
        if (status != 1000) {
            my_clear(candidates);
            if (attempt >= 4)
                projectionTolerance = tolerance;
            // The copy keeps the edge curve's own kind: a curve on a surface
            // stays one.
            GkCurve* copied = nullptr;
            status = edgeCurve->Copy(*context, copied);
            if (status != 1000 || !copied || !copied->IsKindOf(14033)) {
                delete copied;
                status = status != 1000 ? status : 1006;
                GK_EU_REPORT(status);
                return status;
            }
            GkBSplineCurve* reversed = static_cast<GkBSplineCurve*>(copied);
            GkExtent1d Ir;
            status = reversed->ReverseParameterization(I, Ir);
            if (status != 1000) {
                delete reversed;
                GK_EU_REPORT(status);
                return status;
            }
            status = surface->DropCurve(*context, domain, *reversed, Ir, tolerance, deviation, secondMeasure,
                                        candidates);
            delete reversed;
            if (status != 1000) {
                my_clear(candidates);
                continue;
            }
            for (unsigned long k = 0; k < candidates.GetSize(); ++k) {
                GkExtent1d scratch;
                status = candidates[k] ? candidates[k]->ReverseParameterization(Ir, scratch) : 1006;
                if (status != 1000) {
                    GK_EU_REPORT(status);
                    return status;
                }
            }
        }
        // A projection may leave empty slots: they are no candidates.
        for (unsigned long k = candidates.GetSize(); k-- > 0;)
            if (!candidates[k])
                candidates.RemoveAt(k, 1);
        if (candidates.GetSize() == 0)
            continue;

        // Two images of the whole edge (a seam edge) are alternatives; two
        // pieces of a drop cut at a seam are not, and neither is taken below.
        auto whole = [&](const GkBSplineCurve* c) {
            return c->GetNaturalInterval().GetLength() > 0.9 * (I.GetMax() - I.GetMin());
        };
        if (candidates.GetSize() == 2 && whole(candidates[0]) && whole(candidates[1])) {
            my_Choice choice = {this, surface, domain, I, projectionTolerance};
            int outcome = MY_GO_ON;
            status = my_choose_between_two(choice, candidates, outcome);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
            if (outcome == MY_NEXT_ATTEMPT)
                continue;
        }

        if (candidates.GetSize() > 1) {
            const double L = I.GetMax() - I.GetMin();
            unsigned long chosen = candidates.GetSize();
            for (unsigned long k = 0; k < candidates.GetSize(); ++k) {
                const GkExtent1d J = candidates[k]->GetNaturalInterval();
                if (gkos_Fabs((J.GetMax() - J.GetMin()) - L) < 0.1 * L) {
                    chosen = k;
                    break;
                }
            }
            if (chosen == candidates.GetSize())
                continue;
            GkBSplineCurve* kept = candidates[chosen];
            candidates[chosen] = nullptr;
            my_clear(candidates);
            candidates.Add(kept);
            status = kept->EditParameterization(GkExtent1d(I));
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
        }

        // Both ends are judged before the edge changes: a rejected curve
        // leaves the edge's interval as it was.
        GkBSplineCurve* C = candidates[0];
        const GkExtent1d J = C->GetNaturalInterval();
        auto same = [](double a, double b) { return gkos_Fabs(a - b) < 1e-12 * (gkos_Fabs(a) + 1.0); };
        const int startDiffers = !same(J.GetMin(), I.GetMin());
        const int endDiffers = !same(J.GetMax(), I.GetMax());
        if (startDiffers || endDiffers) {
            const double threshold = 0.01 * (I.GetMax() - I.GetMin());
            if ((startDiffers && !(gkos_Fabs(J.GetMin() - I.GetMin()) < threshold)) ||
                (endDiffers && !(gkos_Fabs(I.GetMax() - J.GetMax()) < threshold)))
                continue;
            const GkExtent1d current = edge->GetInterval();
            edge->SetInterval(GkExtent1d(startDiffers ? J.GetMin() : current.GetMin(),
                                         endDiffers ? J.GetMax() : current.GetMax()));
        }
        candidates.SetSize(0);
        curve = C;
        return 1000;
    }
    my_clear(candidates);

    // Sampling: project points of the edge and interpolate them.
    return my_sampled_image(*context, *surface, domain, *edgeCurve, I, edge->GetTolerance(), 100, 0.0, curve);
}
