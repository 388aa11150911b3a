// The tessellation callback of a face polygon in a B-rep face's parameter
// space: lengths on the surface, corners snapped to the grid of the
// surface's tessellation splits, and the scoring of candidate quads.

#include "GkTess.h"

#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkPoly.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <algorithm>
#include <cmath>

// Works in the parameter plane of one face, with u in x and v in y, and calls on the surface when
// a length in space matters. Tweak moves a proposed corner onto a crossing of the u and v splits
// and records its indices. TweakQuad takes two such corners, searches the crossings around them
// and keeps the pair that QuadScore rates lowest. The snapping and scoring rest on FindPointNear,
// so both split arrays need at least two ascending values beforehand. Status 1000 means success,
// and failures are mostly reported and answered with a fallback value.
#define GK_TESS_REPORT(code) gkos_ErrorMessage((long)(code), "GkTess", __LINE__, (unsigned short const*)0)

namespace {

const double kPi = 3.141592653589793;
// Two coordinates are one when they differ by less than this, relative.
const double kSameCoordinate = 1e-12;
// Points nearer than this are one point.
const double kSamePoint = 1e-12;

int my_same(double x, double y)
{
    // The added 1.0 keeps the tolerance usable around zero: it is about 1e-12 there and about 1e-9
    // for coordinates near 1000.
    return std::fabs(x - y) < kSameCoordinate * (std::fabs(x) + 1.0);
}

// Two parameter points on one u or one v iso-line.
int my_share_iso_line(const GkVector3d& a, const GkVector3d& b)
{
    return my_same(a.x, b.x) || my_same(a.y, b.y);
}

// The largest index i <= count - 2 whose value is at most the coordinate, by
// bisection; 0 below the first value.
unsigned long my_cell_index(const GkTA<double>& splits, double c)
{
    // Needs at least two ascending values, since count - 1 and count - 2 are unsigned and would
    // wrap for less. With splits 0, 1, 2, 3 and c = 2.5, mid goes 1, then 2, and the result is 2.
    // A coordinate at or past the last split also gives 2, so index + 1 is valid for the caller.
    const unsigned long count = splits.GetSize();
    unsigned long lo = 0, hi = count - 1, mid = (lo + hi) / 2;
    for (;;) {
        if (splits[mid] > c)
            hi = mid;
        else
            lo = mid;
        const unsigned long next = (lo + hi) / 2;
        if (next == mid)
            break;
        mid = next;
    }
    return std::min(mid, count - 2);
}

// The interior angle in degrees at a corner whose incoming side runs along
// in and outgoing side along out: 180 minus the angle between them.
double my_interior_angle(const GkVector3d& in, const GkVector3d& out)
{
    // A side that runs straight on gives 180, a right-angled turn 90 and a side that doubles back
    // 0. If the angle can't be computed, the corner counts as straight.
    double angle = 0.0;
    if (in.AngleBetween(out, angle) != 1000)
        return 180.0;
    return 180.0 - angle * 180.0 / kPi;
}

} // namespace

// ---- the surface work of the tessellator ---------------------------------------------

GkVector3d GkTess::Get3DPoint(const GkSurface* surface, const GkVector3d& point)
{
    // Without a surface the parameter point stands for itself, so lengths become plain distances
    // in the plane. A failed evaluation is reported, but its result is still returned.
    if (!surface)
        return point;
    GkVector3d result(0.0, 0.0, 0.0);
    long status = surface->EvaluatePoint(GkVector2d(point.x, point.y), result);
    if (status != 1000)
        GK_TESS_REPORT(status);
    return result;
}

// Turns a length in space into a parameter step to first order: it uses the derivatives at the
// point only, so on a curved surface the step is an estimate that PointAt3DDistInUV then refines.
GkVector3d GkTess::ScaleUVVecTo3DLength(const GkSurface* surface, const GkVector3d& point, double length,
                                        const GkVector3d& direction)
{
    GkVector3d d = direction;
    long status = d.Unitize();
    if (status != 1000)
        GK_TESS_REPORT(status);
    if (!surface)
        return d * length;
    GkVector3d p, su, sv;
    status = surface->Evaluate1stDerivatives(GkVector2d(point.x, point.y), 1, 1, p, su, sv);
    if (status != 1000)
        GK_TESS_REPORT(status);
    // Chain rule: the derivative along the unit direction d, whose length is the distance covered
    // in space per unit of parameter. With speed 4 and length 2 the step is 0.5.
    const GkVector3d t = su * d.x + sv * d.y;
    const double speed = t.Length();
    // Where the surface does not move along the direction, no parameter
    // step reaches the length: the step is taken as if the speed were one.
    if (!(speed > 0.0))
        return d * length;
    return d * (length / speed);
}

GkEdgeuse* GkTess::GetPolyEdgeEU(GkPolyEdge* edge) const
{
    if (!edge) {
        GK_TESS_REPORT(1001);
        return nullptr;
    }
    // The cast is unchecked and relies on attribute 310 being a GkPolyToEUVUAttr. An edge without
    // the attribute gives null and no report, unlike a null edge, so callers must test the result.
    GkPolyToEUVUAttr* link = static_cast<GkPolyToEUVUAttr*>(edge->FindAttribute(310));
    return link ? link->m_pEdgeuse : nullptr;
}

// ---- the callback ----------------------------------------------------------------------

GkUVTessCallback::GkUVTessCallback(GkSurface* surface, GkTessSrfCache* cache, GkFace* face, GkTess* tess)
    : m_pSurface(surface), m_pSurfaceCache(cache), m_pFace(face), m_pTess(tess), m_uSplits(0, nullptr, 0),
      m_vSplits(0, nullptr, 0)
{
}

GkVector3d GkUVTessCallback::Get3DPoint(const GkVector3d& point) const
{
    return GkTess::Get3DPoint(m_pSurface, point);
}

double GkUVTessCallback::Get3DLength(const GkVector3d& a, const GkVector3d& b)
{
    return Get3DPoint(a).DistanceBetween(Get3DPoint(b));
}

// Polygons lie flat in the parameter plane, so the normal is +z whichever face is asked about.
// TweakQuad's idea of the left side of a side agrees with this.
GkVector3d GkUVTessCallback::GetNormal(GkPolyFace*) const
{
    return GkVector3d(0.0, 0.0, 1.0);
}

GkVector3d GkUVTessCallback::PointAt3DDistInUV(const GkVector3d& origin, const GkVector3d& direction, double target)
{
    // No step covers no distance; a zero target would rescale by 0 / 0.
    if (!(target > 0.0))
        return origin;
    const GkVector3d P = Get3DPoint(origin);
    // s is the length asked for, corrected by the ratio of target to the chord L actually reached.
    // With target 2 and a first chord of 1.6, s becomes 2.5. It stops within one percent, when the
    // chord is zero (the ratio would divide by it), or after five rounds with the last point
    // tried.
    double s = target;
    GkVector3d q = origin;
    for (int k = 0; k < 5; ++k) {
        q = origin + GkTess::ScaleUVVecTo3DLength(m_pSurface, origin, s, direction);
        const double L = P.DistanceBetween(Get3DPoint(q));
        if (std::fabs(L - target) < 0.01 * target || !(L > 0.0))
            break;
        s = s * target / L;
    }
    return q;
}

long GkUVTessCallback::GetInitialAge(GkPolyEdge* edge) const
{
    if (!m_pTess || !m_pSurface || !edge)
        return 0;
    GkEdgeuse* use = m_pTess->GetPolyEdgeEU(edge);
    GkEdge* brepEdge = use ? use->GetEdge() : nullptr;
    // An edge on the surface's seam starts at age 40 and others at 0. A missing tessellator,
    // surface, edgeuse or edge also counts as 0.
    return brepEdge && brepEdge->IsSeam(*m_pSurface, 0) ? 40 : 0;
}

int GkUVTessCallback::IsEdgeShortEnough(const GkVector3d& a, const GkVector3d& b, double factor)
{
    if (!m_pTess) {
        GK_TESS_REPORT(1006);
        return 0;
    }
    unsigned long count = 0;
    long status = m_pTess->CheckAgainstSurfaceCache(m_pSurfaceCache, a, b, factor, 0, count);
    // A segment the cache could not judge is not short enough: it is cut
    // again rather than accepted on a failure.
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return 0;
    }
    return count == 0;
}

GkVector3d GkUVTessCallback::FindPointNear(const GkVector3d& point, unsigned long& u, unsigned long& v)
{
    // The indices are cleared first so that they are defined even when the splits are too few and
    // the point comes back unsnapped.
    u = 0;
    v = 0;
    if (m_uSplits.GetSize() < 2 || m_vSplits.GetSize() < 2) {
        GK_TESS_REPORT(1007);
        return point;
    }
    u = my_cell_index(m_uSplits, point.x);
    v = my_cell_index(m_vSplits, point.y);
    // This is the lower corner of the cell holding the point, not the closest crossing: with
    // splits 0, 1, 2 the coordinate 0.9 goes to 0. Tweak has to allow for this pull towards lower
    // values.
    return GkVector3d(m_uSplits[u], m_vSplits[v], point.z);
}

GkVector2d GkUVTessCallback::GetQuadSizeAt(const GkVector3d& point)
{
    unsigned long i = 0, j = 0;
    FindPointNear(point, i, j);
    // FindPointNear has already reported the lack of splits. The zero size makes QuadScore leave
    // out its comparison with the cell.
    if (m_uSplits.GetSize() < 2 || m_vSplits.GetSize() < 2)
        return GkVector2d(0.0, 0.0);
    // The cell above for the first two indices, the cell below after.
    const double du = i <= 1 ? m_uSplits[i + 1] - m_uSplits[i] : m_uSplits[i] - m_uSplits[i - 1];
    const double dv = j <= 1 ? m_vSplits[j + 1] - m_vSplits[j] : m_vSplits[j] - m_vSplits[j - 1];
    return GkVector2d(du, dv);
}

// Lower is better. The sides run p0, p2, p3, p1 and back to p0, so e[0] is the existing side and
// e[2] the new one opposite. When p1 and p3 coincide, e[2] has no length and the shape is scored
// as a triangle. angle0 and angle2 are the widest interior angles, in degrees, accepted at p0 and
// p2.
double GkUVTessCallback::QuadScore(const GkVector3d& p0, const GkVector3d& p1, const GkVector3d& p2,
                                   const GkVector3d& p3, double, double angle0, double angle2)
{
    const GkVector2d cell = GetQuadSizeAt(p0);
    GkVector3d e[4] = {p2 - p0, p3 - p2, p1 - p3, p0 - p1};
    double L[4];
    for (int k = 0; k < 4; ++k)
        L[k] = e[k].Length();
    const int sides = L[2] == 0.0 ? 3 : 4;

    double size = 0.0;
    auto against = [&size](double component, double cellSize) {
        if (!(cellSize > 0.0))
            return;
        // Only the excess over the cell counts, so small sides cost nothing. For a cell of 1, a
        // component of 1.5 adds 0.5, while 2.5 adds 1.5 and the further 5, or 6.5.
        const double r = (std::fabs(component) - cellSize) / cellSize;
        if (r > 0.0) {
            size += r;
            if (r > 1.1)
                size += 5.0;
        }
    };
    against(e[1].x, cell.x);
    against(e[1].y, cell.y);
    if (sides == 4) {
        against(e[2].x, cell.x);
        against(e[2].y, cell.y);
    }
    against(e[3].x, cell.x);
    against(e[3].y, cell.y);
    // A collapsed side other than e[2] makes the shape degenerate, and 100 puts it behind ordinary
    // candidates. A collapsed e[2] is a legitimate triangle and costs just 3, which favours quads.
    for (int k : {0, 1, 3})
        if (L[k] == 0.0)
            size += 100.0;
    if (L[2] == 0.0)
        size += 3.0;
    // Each new side that follows neither a u nor a v line costs 1. e[0] is left out because it is
    // the same for all candidates.
    for (int k = 1; k < 4; ++k)
        if (e[k].x != 0.0 && e[k].y != 0.0)
            size += 1.0;
    // From here the dot products are cosines. This must follow the size terms, which need the true
    // components, and a side too short to divide by is left as it is.
    for (int k = 0; k < 4; ++k)
        if (e[k].Dot(e[k]) > 1e-24)
            e[k] = (1.0 / L[k]) * e[k];
    // A triangle on a slanted existing side with both legs on iso-lines is half a grid cell, so it
    // gets the 3 back. Example: p0 (1,0), p2 (0,1) and apex (0,0).
    if (sides == 3 && std::fabs(e[0].x) > 0.1 && std::fabs(e[0].y) > 0.1) {
        if (e[1].x == 0.0 && e[3].y == 0.0)
            size -= 3.0;
        if (e[1].y == 0.0 && e[3].x == 0.0)
            size -= 3.0;
    }

    double angle = 0.0;
    if (sides == 4) {
        const double c01 = std::fabs(e[0].Dot(e[1])), c12 = std::fabs(e[1].Dot(e[2])),
                     c23 = std::fabs(e[2].Dot(e[3])), c30 = std::fabs(e[3].Dot(e[0]));
        // A rectangle scores 0 here. A corner more than 30 degrees off square has a cosine above
        // 0.5 and is counted twice: 0.6 adds 1.2 in all.
        for (double c : {c01, c12, c23, c30})
            if (c > 0.5)
                angle += c;
        angle += c01 + c12 + c23 + c30;
        if (c01 > 0.5) {
            const double at2 = my_interior_angle(e[0], e[1]);
            if (at2 > angle2)
                angle += 100.0;
            if (at2 < 20.0)
                angle += 100.0;
        }
        if (c30 > 0.5 && e[3].Dot(e[0]) > 0.0) {
            const double at0 = my_interior_angle(e[3], e[0]);
            if (at0 > angle0)
                angle += 100.0;
            if (at0 < 20.0)
                angle += 100.0;
        }
    } else {
        // The cosine of 60 degrees is 0.5, so an equilateral triangle scores 0. A right-angled one
        // with two 45 degree corners gets 0.5 + 0.207 + 0.207, about 0.91.
        const double t1 = std::fabs(0.5 - std::fabs(e[0].Dot(e[1]))), t2 = std::fabs(0.5 - std::fabs(e[1].Dot(e[3]))),
                     t3 = std::fabs(0.5 - std::fabs(e[3].Dot(e[0])));
        for (double t : {t1, t2, t3})
            if (t > 0.5)
                angle += t;
        angle += t1 + t2 + t3;
    }
    return angle + size;
}

long GkUVTessCallback::Tweak(const GkVector3d& a, const GkVector3d& b, const GkVector3d&, const GkVector3d& d,
                             GkTessGridPoint& grid)
{
    // The fallback is the proposed point, off the grid. The method returns 1000 on every path, so
    // callers must read m_bOnGrid to learn whether a grid point was found.
    grid.m_point = b;
    grid.m_bOnGrid = 0;
    unsigned long i = 0, j = 0;
    if (my_share_iso_line(a, d)) {
        const GkVector3d n = FindPointNear(0.5 * (a + d), i, j);
        if (my_share_iso_line(n, a)) {
            grid.m_ulUIndex = i;
            grid.m_ulVIndex = j;
            // A snapped midpoint that falls on a or d would make an empty side, so d is taken.
            // With splits 0, 1, 2 and a (0,0), d (2,0) gives (1,0), but for d (1,0) the midpoint
            // snaps back to a and d is used.
            grid.m_point = n.DistanceBetween(a) > kSamePoint && n.DistanceBetween(d) > kSamePoint ? n : d;
            grid.m_bOnGrid = 1;
            return 1000;
        }
    }
    GkVector3d q = b;
    // Snapping may fall back onto a. With unit splits, a (0,0) and b (0.4,0.1), the points b and
    // (0.8,0.2) both snap to a, and (1.2,0.3) gives (1,0).
    for (int k = 0; k < 5; ++k) {
        const GkVector3d n = FindPointNear(q, i, j);
        if (n.DistanceBetween(a) > kSamePoint) {
            grid.m_ulUIndex = i;
            grid.m_ulVIndex = j;
            q = n;
            break;
        }
        // Pushed outwards: 2, 3, 4, 5 and 6 times the proposed step.
        q = a + (2.0 + k) * (b - a);
    }
    if (q.DistanceBetween(a) <= kSamePoint)
        return 1000;
    // Snapping towards lower values can land behind a, against the proposed direction. From a
    // (1.5,0.5) to b (1.8,0.5) unit splits give (1,0), which is refused, and b stays.
    if ((b - a).Dot(q - a) < 0.0)
        return 1000;
    grid.m_point = q;
    grid.m_bOnGrid = 1;
    return 1000;
}

long GkUVTessCallback::TweakQuad(const GkVector3d& A, const GkTessGridPoint& gridA, const GkVector3d& B,
                                 const GkTessGridPoint& gridB, double angleA, double angleB, GkVector3d& newA,
                                 GkVector3d& newB)
{
    newA = gridA.m_point;
    newB = gridB.m_point;
    if (gridA.m_pVertex && gridB.m_pVertex)
        return 1000;
    const unsigned long nu = m_uSplits.GetSize(), nv = m_vSplits.GetSize();
    if (nu < 2 || nv < 2)
        return 1000;
    // The index range of both corners, widened by one cell each way and held inside the array:
    // indices 3 and 5 of 7 splits give 2 to 6.
    auto window = [](unsigned long a, unsigned long b, unsigned long count, unsigned long& lo, unsigned long& hi) {
        lo = std::min(a, b);
        lo = lo > 0 ? lo - 1 : 0;
        hi = std::max(a, b);
        if (hi < count - 1)
            ++hi;
        hi = std::min(hi, count - 1);
    };
    unsigned long i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    window(gridA.m_ulUIndex, gridB.m_ulUIndex, nu, i0, i1);
    window(gridA.m_ulVIndex, gridB.m_ulVIndex, nv, j0, j1);
    unsigned long im = 0, jm = 0;
    FindPointNear(0.5 * (A + B), im, jm);
    i0 = std::min(i0, im);
    i1 = std::max(i1, im);
    j0 = std::min(j0, jm);
    j1 = std::max(j1, jm);
    const double extent = 2.0 * (m_uSplits[i1] - m_uSplits[i0]) + 2.0 * (m_vSplits[j1] - m_vSplits[j0]);
    // The side from A to B turned left by 90 degrees. A positive product with N means a point lies
    // on the left, where the new corners are sought.
    const GkVector3d N(-(B - A).y, (B - A).x, 0.0);
    // The proposed pair sets the mark, and a candidate must score strictly less, so ties keep what
    // was found earlier.
    double best = QuadScore(A, newA, B, newB, extent, angleA, angleB);

    if (gridA.m_pVertex) {
        const GkVector3d V = gridA.m_pVertex->GetPoint();
        // The side lies on an iso-line and the vertex is square across from B, as with A (0,0), B
        // (1,0) and V (1,1). Both corners go to the vertex, closing a right-angled triangle
        // without any scoring.
        if ((my_same(V.x, B.x) && my_same(A.y, B.y)) || (my_same(V.y, B.y) && my_same(A.x, B.x))) {
            newA = newB = V;
            return 1000;
        }
    }
    if (gridB.m_pVertex) {
        const GkVector3d W = gridB.m_pVertex->GetPoint();
        if ((my_same(W.x, A.x) && my_same(A.y, B.y)) || (my_same(W.y, A.y) && my_same(A.x, B.x))) {
            newA = newB = W;
            return 1000;
        }
    }
    auto node = [this](unsigned long i, unsigned long j) { return GkVector3d(m_uSplits[i], m_vSplits[j], 0.0); };
    // Steps in u and v are added, so a crossing may be two cells away in one direction or one in
    // each.
    auto within = [](unsigned long i, unsigned long j, const GkTessGridPoint& g) {
        const unsigned long di = i > g.m_ulUIndex ? i - g.m_ulUIndex : g.m_ulUIndex - i;
        const unsigned long dj = j > g.m_ulVIndex ? j - g.m_ulVIndex : g.m_ulVIndex - j;
        return di + dj <= 2;
    };
    auto consider = [&](const GkVector3d& a, const GkVector3d& b, GkVector3d* setA, GkVector3d* setB) {
        const double score = QuadScore(A, a, B, b, extent, angleA, angleB);
        if (score < best) {
            best = score;
            if (setA)
                *setA = a;
            if (setB)
                *setB = b;
        }
    };
    for (unsigned long i = i0; i <= i1; ++i)
        for (unsigned long j = j0; j <= j1; ++j) {
            const GkVector3d C = node(i, j);
            if ((C - A).Dot(N) < 0.0)
                continue;
            // A corner that sits on an existing vertex must not move. Only the other one is
            // searched, near the vertex's indices, and the null pointer leaves the fixed corner's
            // output alone.
            if (gridA.m_pVertex) {
                if (within(i, j, gridA))
                    consider(gridA.m_point, C, nullptr, &newB);
            } else if (gridB.m_pVertex) {
                if (within(i, j, gridB))
                    consider(C, gridB.m_point, &newA, nullptr);
            } else {
                consider(C, C, &newA, &newB);
                // Neighbouring crossings form the opposite side of a quad. Both orders are scored,
                // because the wrong one crosses the sides from A and B. The upper bound keeps i +
                // 1 inside the window.
                if (i < i1) {
                    const GkVector3d C2 = node(i + 1, j);
                    if ((C2 - A).Dot(N) > 0.0) {
                        consider(C, C2, &newA, &newB);
                        consider(C2, C, &newA, &newB);
                    }
                }
                if (j < j1) {
                    const GkVector3d C3 = node(i, j + 1);
                    if ((C3 - A).Dot(N) > 0.0) {
                        consider(C, C3, &newA, &newB);
                        consider(C3, C, &newA, &newB);
                    }
                }
            }
        }
    return 1000;
}
