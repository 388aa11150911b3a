// Tangent and branch points of the advanced intersector: where the normals of
// the two surfaces are parallel the contact is classified from second-order
// geometry, and branch directions come from the crossings of the two
// surfaces' Dupin indicatrices.

#include "GkSurfaceIntersectorInternal.h"

#include "GkConic.h"
#include "GkContext.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkos_math.h"

#include <cmath>

using namespace gkssi;

namespace {

// Room for every branch direction the geometry can give (at most four
// distinct ones), with slack; the parameter-space images use the same size.
const unsigned long kMaxSingDirs = 8;

// Stores a direction unless one within about 25 degrees is stored already;
// opposite directions are both kept.
void my_add_sing_dir(const GkVector3d& d, unsigned long& count, GkVector3d* list)
{
    // The dot product is a cosine only for unit vectors, so callers must unitize first. Opposite
    // directions give -1 and pass.
    for (unsigned long i = 0; i < count; ++i)
        if (list[i].Dot(d) > 0.9)
            return;
    // Further directions are dropped without a report, which keeps the count within the fixed
    // arrays of the caller.
    if (count >= kMaxSingDirs)
        return;
    list[count++] = d;
}

// The conic joins the list before it is rotated, so whoever owns the list also frees it if the
// rotation fails.
long my_new_conic(const GkContext& context, GkConicType type, double a, double b, double angle, GkTA<GkConic*>& out)
{
    GkConic* conic = new (context) GkConic(type, a, b);
    if (!conic) {
        GKSSI_REPORT(1006);
        return 1006;
    }
    out.Add(conic);
    if (angle != 0.0)
        GKSSI_TRY(conic->Transform2D(angle, GkVector2d(0.0, 0.0)));
    return 1000;
}

// An absolute tolerance, whatever the size of the curvatures compared.
int my_equal(double a, double b) { return gkos_Fabs(a - b) < 1e-6 ? 1 : 0; }

} // namespace

// Builds the curves k1 x² + k2 y² = 1 (positive list) and = -1 (negative list) in the frame of the
// principal directions e1 and e2. A point at distance r from the origin stands for a normal
// curvature of 1/r² in size in that direction. The lists are emptied first, and both stay empty at
// a flat point.
long GkAdvSurfaceIntersector::MakeDupin(GkVector3d* partials, const GkVector3d& referenceNormal,
                                        GkTA<GkConic*>& positive, GkTA<GkConic*>& negative, GkVector3d& e1,
                                        GkVector3d& e2, double& k1, double& k2) const
{
    positive.RemoveAll();
    negative.RemoveAll();
    double gaussian = 0.0, mean = 0.0;
    GkVector3d first, second;
    GKSSI_TRY(gksurf_EvaluateGeometric(partials, gaussian, mean, k1, k2, first, second, e1, e2));
    // Entry 8 is the surface normal, element [2][2] of the 3 by 3 block. Curvatures change sign
    // with the normal, so two surfaces can be compared only after both are referred to the same
    // one.
    if (referenceNormal.Dot(partials[8]) < 0.0) {
        k1 = -k1;
        k2 = -k2;
    }
    if (gkos_Fabs(k1) < 1e-12 && gkos_Fabs(k2) < 1e-12)
        return 1000;
    // A curvature a thousand times smaller than the other counts as zero, which replaces an
    // extremely long conic by a pair of lines: 0.0005 against 1 becomes 0.
    if (gkos_Fabs(k1) < gkos_Fabs(k2) / 1000.0)
        k1 = 0.0;
    if (gkos_Fabs(k2) < gkos_Fabs(k1) / 1000.0)
        k2 = 0.0;

    GkContext const& context = m_pContext ? *m_pContext : *m_pSurfaces[0]->GetContext();
    double const pi = 3.14159265358979323846;
    if (gkos_Fabs(k1) < 1e-12 || gkos_Fabs(k2) < 1e-12) {
        // With one curvature zero, the indicatrix is two parallel lines on either side of the
        // origin, hence the second line turned by pi. For k1 = 0 and k2 = 4 they lie at distance
        // 0.5.
        double d = k1, angle = pi / 2.0;
        if (gkos_Fabs(k1) < 1e-12) {
            d = k2;
            angle = 0.0;
        }
        double const a = 1.0 / gkos_Sqrt(gkos_Fabs(d));
        GkTA<GkConic*>& list = d > 0.0 ? positive : negative;
        GKSSI_TRY(my_new_conic(context, GK_CONIC_LINE, a, 0.0, angle, list));
        GKSSI_TRY(my_new_conic(context, GK_CONIC_LINE, a, 0.0, pi + angle, list));
        return 1000;
    }
    // Semi-axes along e1 and e2: curvatures 4 and 1 give 0.5 and 1.
    double const a = 1.0 / gkos_Sqrt(gkos_Fabs(k1)), b = 1.0 / gkos_Sqrt(gkos_Fabs(k2));
    if (k1 * k2 > 0.0) {
        GKSSI_TRY(my_new_conic(context, GK_CONIC_ELLIPSE, a, b, 0.0, k1 > 0.0 ? positive : negative));
        return 1000;
    }
    // Opposite signs give a hyperbola in each list, with two branches half a turn apart. The pair
    // opening along e2 has its axes swapped and is turned by a quarter.
    GkTA<GkConic*>& l1 = k1 > 0.0 ? positive : negative;
    GkTA<GkConic*>& l2 = k2 > 0.0 ? positive : negative;
    GKSSI_TRY(my_new_conic(context, GK_CONIC_HYPERBOLA, a, b, 0.0, l1));
    GKSSI_TRY(my_new_conic(context, GK_CONIC_HYPERBOLA, a, b, pi, l1));
    GKSSI_TRY(my_new_conic(context, GK_CONIC_HYPERBOLA, b, a, pi / 2.0, l2));
    GKSSI_TRY(my_new_conic(context, GK_CONIC_HYPERBOLA, b, a, 3.0 * pi / 2.0, l2));
    return 1000;
}

// Sets the type of the point and, where there is one, the tangent to march along. A flat surface
// is handled directly from the other's curvatures; otherwise matching principal curvatures are
// tried before the indicatrices are intersected. What remains is a list of directions, from which
// the end of the method chooses. Both derivative blocks must be filled, with the normal in [2][2].
long GkAdvSurfaceIntersector::ComputeSingularityPoint(GkVector2d*, GkTsectPnt& point)
{
    double const sign = m_dMarchSign;
    GkVector3d const N1 = point.m_vDerivs[0][2][2], N2 = point.m_vDerivs[1][2][2];
    // Null at the start of a curve, when there is no earlier tangent to continue.
    GkTsectPnt const* last = m_lCurvePoints.GetLastNode();
    GkVector3d dirs[kMaxSingDirs];
    unsigned long count = 0;

    int const flat1 = gksurf_ComputeSurfacePointType(N1, point.m_vDerivs[0][0][2], point.m_vDerivs[0][2][0], nullptr,
                                                     nullptr) == 0;
    int const flat2 = !flat1 && gksurf_ComputeSurfacePointType(N2, point.m_vDerivs[1][0][2],
                                                               point.m_vDerivs[1][2][0], nullptr, nullptr) == 0;
    if (flat1 || flat2) {
        // Index of the surface that is not flat. If both are flat this is 1, and the zero
        // curvatures lead to an isolated point below.
        int const curved = flat1 ? 1 : 0;
        GkVector3d const Nc = curved == 0 ? N1 : N2, Nf = curved == 0 ? N2 : N1;
        double gaussian = 0.0, mean = 0.0, k1 = 0.0, k2 = 0.0;
        GkVector3d first, second, e1, e2;
        GKSSI_TRY(gksurf_EvaluateGeometric(&point.m_vDerivs[curved][0][0], gaussian, mean, k1, k2, first, second, e1,
                                           e2));
        int const opposite = Nc.Dot(Nf) < 1e-12;
        if (opposite) {
            e1 = -e1;
            e2 = -e2;
        }
        // Curved in one direction only, like a cylinder lying on a plane: contact runs along the
        // direction of zero curvature.
        if (gkos_Fabs(k1) < 1e-6 && gkos_Fabs(k2) > 1e-6) {
            point.m_vTangent = e1 * sign;
            point.m_lPointType = GK_TPT_TANGENTIAL;
            return 1000;
        }
        if (gkos_Fabs(k2) < 1e-6 && gkos_Fabs(k1) > 1e-6) {
            point.m_vTangent = e2 * sign;
            point.m_lPointType = GK_TPT_TANGENTIAL;
            return 1000;
        }
        // Bent to the same side in both directions, like a ball on a plane, so contact does not
        // continue from the point.
        if (k1 * k2 >= 0.0) {
            point.m_lPointType = GK_TPT_ISOLATED;
            return 1000;
        }
        point.m_lPointType = GK_TPT_BRANCH;
        // A saddle crosses the plane along its asymptotes. They are approximated by a point far
        // out on k1 x² + k2 y² = 1, where the 1 hardly counts: k1 = 1 and k2 = -1 give s of about
        // 9999.99995, practically 45 degrees.
        double const x0 = 10000.0;
        double w = (1.0 - k1 * x0 * x0) / k2;
        // Two tiny curvatures of opposite sign can make this negative, and the square root needs a
        // value of at least 0.
        if (w < 0.0)
            w = 0.0;
        double const s = gkos_Sqrt(w);
        GkVector3d t = e1 * x0 + e2 * s, l = e1 * x0 - e2 * s;
        if (opposite) {
            GkVector3d const swap = t;
            t = l;
            l = swap;
        }
        GKSSI_TRY(t.Unitize());
        GKSSI_TRY(l.Unitize());
        dirs[0] = t * sign;
        dirs[1] = -t * sign;
        dirs[2] = l * sign;
        dirs[3] = -l * sign;
        count = 4;
    } else {
        GkContext const& context = m_pContext ? *m_pContext : *m_pSurfaces[0]->GetContext();
        GkTA<GkConic*> P1(context), M1(context), P2(context), M2(context);
        // These free the conics on every return below; declared after the arrays, they are
        // destroyed before them.
        GkObjsDelete<GkConic*> gp1(&P1), gm1(&M1), gp2(&P2), gm2(&M2);
        GkVector3d Q, R, W, X;
        double k1 = 0.0, k2 = 0.0, l1 = 0.0, l2 = 0.0;
        GKSSI_TRY(MakeDupin(&point.m_vDerivs[0][0][0], N1, P1, M1, Q, R, k1, k2));
        // Takes N1 here too, not N2, so the curvature signs of both surfaces refer to one normal.
        GKSSI_TRY(MakeDupin(&point.m_vDerivs[1][0][0], N1, P2, M2, W, X, l1, l2));
        double const f = 9.999999999999999e-05;
        int decided = 0;
        // Surface 1 bends equally in all directions, so the principal directions of surface 2
        // serve for both. One matching curvature gives the contact direction: a ball of radius 2
        // in a cylinder of radius 2 has 0.5 twice against 0 and 0.5, and touches along X. Two
        // matches leave no direction to prefer.
        if (gkos_Fabs(k1 - k2) < 1e-12 * (1.0 + gkos_Fabs(k1))) {
            if (my_equal(k1, l1)) {
                if (my_equal(k2, l2)) {
                    point.m_lPointType = GK_TPT_DEGENERATE;
                } else {
                    point.m_vTangent = W * sign;
                    point.m_lPointType = GK_TPT_TANGENTIAL;
                }
                decided = 1;
            } else if (my_equal(k2, l2)) {
                point.m_vTangent = X * sign;
                point.m_lPointType = GK_TPT_TANGENTIAL;
                decided = 1;
            }
        }
        if (!decided && gkos_Fabs(l1 - l2) < 1e-12 * (1.0 + gkos_Fabs(l1))) {
            if (my_equal(k1, l1)) {
                if (my_equal(k2, l2)) {
                    point.m_lPointType = GK_TPT_DEGENERATE;
                } else {
                    point.m_vTangent = Q * sign;
                    point.m_lPointType = GK_TPT_TANGENTIAL;
                }
                decided = 1;
            } else if (my_equal(k2, l2)) {
                point.m_vTangent = R * sign;
                point.m_lPointType = GK_TPT_TANGENTIAL;
                decided = 1;
            }
        }
        // The length of the cross product is the sine of the angle between the unit directions;
        // below 1e-4 the principal frames count as aligned and k1 is compared with l1, k2 with l2.
        if (!decided && (Q * W).Length() < f) {
            if (my_equal(k1, l1) && my_equal(k2, l2)) {
                if (last) {
                    // All four senses compete against the last tangent, so the winner already
                    // points onward and takes no march sign.
                    GkVector3d const c[4] = {Q, -Q, R, -R};
                    unsigned long best = 0;
                    double bestAngle = 0.0;
                    for (unsigned long i = 0; i < 4; ++i) {
                        double angle = 0.0;
                        GKSSI_TRY(last->m_vTangent.AngleBetween(c[i], angle));
                        if (i == 0 || angle < bestAngle) {
                            bestAngle = angle;
                            best = i;
                        }
                    }
                    point.m_vTangent = c[best];
                    point.m_lPointType = GK_TPT_BRANCH;
                } else {
                    point.m_vTangent = (gkos_Fabs(k1) > gkos_Fabs(k2) ? R : Q) * sign;
                    point.m_lPointType = GK_TPT_DEGENERATE;
                }
                decided = 1;
            } else if (my_equal(k1, l1)) {
                point.m_vTangent = Q * sign;
                point.m_lPointType = GK_TPT_TANGENTIAL;
                decided = 1;
            } else if (my_equal(k2, l2)) {
                point.m_vTangent = R * sign;
                point.m_lPointType = GK_TPT_TANGENTIAL;
                decided = 1;
            }
        }
        // Frames a quarter turn apart: the first direction of one surface is the second of the
        // other, so the curvatures are compared crosswise.
        if (!decided && (Q * X).Length() < f) {
            if (my_equal(k1, l2)) {
                point.m_vTangent = Q * sign;
                point.m_lPointType = my_equal(k2, l1) ? GK_TPT_DEGENERATE : GK_TPT_TANGENTIAL;
                decided = 1;
            } else if (my_equal(k2, l1)) {
                point.m_vTangent = R * sign;
                point.m_lPointType = GK_TPT_TANGENTIAL;
                decided = 1;
            }
        }
        if (decided)
            return 1000;

        // The conics of surface 2 are still in its own frame. They have to be turned by the angle
        // from Q to W before they can be intersected with those of surface 1.
        double theta = 0.0;
        GKSSI_TRY(N1.CCWAngleBetween(Q, W, theta));
        for (unsigned long i = 0; i < P2.GetSize(); ++i)
            GKSSI_TRY(P2[i]->Transform2D(theta, GkVector2d(0.0, 0.0)));
        for (unsigned long i = 0; i < M2.GetSize(); ++i)
            GKSSI_TRY(M2[i]->Transform2D(theta, GkVector2d(0.0, 0.0)));
        // Positive is crossed only with positive and negative with negative: a common point then
        // means equal normal curvature, sign included, in that direction.
        for (int pass = 0; pass < 2; ++pass) {
            GkTA<GkConic*>& A = pass == 0 ? P1 : M1;
            GkTA<GkConic*>& B = pass == 0 ? P2 : M2;
            for (unsigned long i = 0; i < A.GetSize(); ++i)
                for (unsigned long j = 0; j < B.GetSize(); ++j) {
                    GkSolution buffer[8];
                    GkSolutionArray hits(8, buffer);
                    GKSSI_TRY(A[i]->IntersectConic(A[i]->GetNaturalInterval(), *B[j], B[j]->GetNaturalInterval(), f,
                                                   hits));
                    for (unsigned long h = 0; h < hits.GetSize(); ++h) {
                        GkVector3d p;
                        GKSSI_TRY(A[i]->EvaluatePoint(hits.GetAt(h).m_sStart[0], p));
                        // Only the direction of the crossing counts, not its distance. A unit
                        // result of (0.6, 0.8) becomes 0.6 Q + 0.8 R in space.
                        GkVector2d q(p.x, p.y);
                        GKSSI_TRY(q.Unitize());
                        GkVector3d d = Q * q.x + R * q.y;
                        GKSSI_TRY(d.Unitize());
                        my_add_sing_dir(d, count, dirs);
                    }
                }
        }
    }

    // The choice among the branch directions.
    if (count == 0) {
        // No direction of equal curvature: the surfaces touch here and part on all sides.
        point.m_lPointType = GK_TPT_ISOLATED;
        return 1000;
    }
    // Indicatrices are symmetric about the origin, so directions should come in opposite pairs; a
    // lone one is returned as status 1001 without a type being set.
    if (count == 1)
        return 1001;
    // A single line through the point: take the sense that turns least from the last tangent, or
    // the first one at a start.
    if (count == 2) {
        point.m_vTangent = dirs[0];
        point.m_lPointType = GK_TPT_TANGENTIAL;
        if (last) {
            double a0 = 0.0, a1 = 0.0;
            GKSSI_TRY(last->m_vTangent.AngleBetween(dirs[0], a0));
            GKSSI_TRY(last->m_vTangent.AngleBetween(dirs[1], a1));
            if (a0 > a1)
                point.m_vTangent = dirs[1];
        }
        return 1000;
    }
    point.m_lPointType = GK_TPT_BRANCH;
    if (last) {
        unsigned long best = 0;
        double bestAngle = 0.0;
        // Continues along the branch that bends least from the tangent so far.
        for (unsigned long i = 0; i < count; ++i) {
            double angle = 0.0;
            GKSSI_TRY(last->m_vTangent.AngleBetween(dirs[i], angle));
            if (i == 0 || angle < bestAngle) {
                bestAngle = angle;
                best = i;
            }
        }
        point.m_vTangent = dirs[best];
        return 1000;
    }
    // A start point: the first direction that stays inside both boxes.
    GkVector2d du[2][kMaxSingDirs];
    // Expresses the space directions as steps in each surface's parameters, using its two first
    // partials.
    for (int s = 0; s < 2; ++s)
        GKSSI_TRY(gksurf_DropVectors(point.m_vDerivs[s][1][0], point.m_vDerivs[s][0][1], count, dirs, du[s]));
    // Stays in force if no direction passes the test below.
    point.m_vTangent = dirs[0];
    for (unsigned long i = 0; i < count; ++i) {
        // Tries a tiny step in both domains at once. At u = 0 on the lower border, a direction
        // with a u component of -1 lands at -1e-6, beyond the 1e-11 allowance, and is passed over.
        if (m_sDomains[0].ContainsPoint2d(point.m_vUV[0][0] + du[0][i] * 1e-6, 1e-11) &&
            m_sDomains[1].ContainsPoint2d(point.m_vUV[1][0] + du[1][i] * 1e-6, 1e-11)) {
            point.m_vTangent = dirs[i];
            break;
        }
    }
    return 1000;
}
