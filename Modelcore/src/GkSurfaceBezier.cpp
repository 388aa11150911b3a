// Bicubic Bezier patches of a surface over a UV box, from corner data only:
// the Bezier form of the bicubic Hermite patch with the surface's mixed
// partials as twist vectors.

#include "GkSurface.h"

#include "GkCubicBezierSurface.h"
#include "GkSurfaceReport.h"

namespace {

// Point and the partials scaled to the local [0, 1] parameters of a box of
// widths du, dv.
struct my_hermite {
    GkVector3d p, a, b, w;
};

long my_corner(const GkSurface& surface, const GkVector2d& uv, double du, double dv, my_hermite& h)
{
    GkVector3d d[4];
    long const status = surface.Evaluate(uv, 1, 1, 1, 1, 0, d);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    h.p = d[0];
    // The evaluator hands back the v partial in d[1] and the u partial in d[2], hence the crossed
    // scaling. With du = 2 and dv = 3 they are multiplied by 3 and 2, the mixed partial by 6.
    h.b = d[1] * dv;
    h.a = d[2] * du;
    h.w = d[3] * (du * dv);
    return 1000;
}

} // namespace

// The first index of P runs along v and the second along u, the other way round from the records
// filled in GkSurfaceCache.cpp. A failure at a later corner leaves the patch partly written.
long GkSurface::ComputeCubicBezierApprox(const GkExtent2d& uvBox, GkCubicBezierSurface& patch) const
{
    GkVector2d const size = uvBox.GetSize();
    double const du = size.x, dv = size.y;
    GkVector2d const lo = uvBox.GetMin(), hi = uvBox.GetMax();
    GkVector3d* const* P = patch.P;
    my_hermite h;

    long status = my_corner(*this, lo, du, dv, h);
    if (status != 1000)
        return status;
    P[0][0] = h.p;
    // A cubic Bezier's end derivative is three times its first leg, so the neighbouring point lies
    // a third of the tangent away; the twist, taken in both directions, is divided by nine.
    P[0][1] = h.p + h.a / 3.0;
    P[1][0] = h.p + h.b / 3.0;
    P[1][1] = P[1][0] + P[0][1] - h.p + h.w / 9.0;

    status = my_corner(*this, hi, du, dv, h);
    if (status != 1000)
        return status;
    P[3][3] = h.p;
    P[3][2] = h.p - h.a / 3.0;
    P[2][3] = h.p - h.b / 3.0;
    P[2][2] = P[2][3] + P[3][2] - h.p + h.w / 9.0;

    status = my_corner(*this, GkVector2d(hi.x, lo.y), du, dv, h);
    if (status != 1000)
        return status;
    P[0][3] = h.p;
    P[0][2] = h.p - h.a / 3.0;
    P[1][3] = h.p + h.b / 3.0;
    // The twist is subtracted because the inward step is negative in u and positive in v. At lo
    // and hi both steps have the same sign, so it is added.
    P[1][2] = P[0][2] + P[1][3] - h.p - h.w / 9.0;

    status = my_corner(*this, GkVector2d(lo.x, hi.y), du, dv, h);
    if (status != 1000)
        return status;
    P[3][0] = h.p;
    P[3][1] = h.p + h.a / 3.0;
    P[2][0] = h.p - h.b / 3.0;
    P[2][1] = P[3][1] + P[2][0] - h.p - h.w / 9.0;
    return 1000;
}

long GkSurface::ComputeCubicBezierSplit(const GkExtent2d& uvBox, GkSurfParamType direction,
                                        const GkCubicBezierSurface& patch, GkExtent2d& firstBox,
                                        GkExtent2d& secondBox, GkCubicBezierSurface& firstPatch,
                                        GkCubicBezierSurface& secondPatch) const
{
    GkVector2d const size = uvBox.GetSize();
    double du = size.x, dv = size.y;
    GkVector2d A, B;
    if (direction == GK_SURF_PARAM_U) {
        // Derivatives must be scaled to the half, not the whole box. Splitting [0, 4] by [0, 2] in
        // u gives du = 2, dv = 2 and a cut from A = (2, 0) to B = (2, 2).
        du /= 2.0;
        A = uvBox.Evaluate(0.5, 0.0);
        B = uvBox.Evaluate(0.5, 1.0);
    } else {
        dv /= 2.0;
        A = uvBox.Evaluate(0.0, 0.5);
        B = uvBox.Evaluate(1.0, 0.5);
    }
    // Read the box before writing either output: an output may be the box.
    GkVector2d const lo = uvBox.GetMin(), hi = uvBox.GetMax();
    my_hermite a, b;
    long status = my_corner(*this, A, du, dv, a);
    if (status != 1000)
        return status;
    secondBox = GkExtent2d(A, hi);
    firstBox = GkExtent2d(lo, B);
    status = my_corner(*this, B, du, dv, b);
    if (status != 1000)
        return status;
    // SubdivideNodeFast's callers pass one object as both patch and firstPatch, so Split must cope
    // with an output that is also its input.
    status = patch.Split(direction, a.p, a.a, a.b, a.w, b.p, b.a, b.b, b.w, firstPatch, secondPatch);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    return 1000;
}
