// Extending B-spline surfaces beyond their natural domain: the kernel's own
// record-level extension routine (reflections, natural continuation, linear
// strips) and the surface operations built on it and on the outside
// library's extended evaluation.

#include "GkBSplineSurfaceSpxIf.h"

#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkExtent1d.h"
#include "GkSurfaceReport.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cfloat>
#include <cmath>

// Lengthens B-spline surfaces past the start or end of u or v. The record routine my_N_surxsd
// turns a distance into a parameter step by extending sample iso curves, builds the added strip,
// and then takes out surplus knots. The CreateExtendedSurface overload that names a side copies
// its surface into a workspace record, runs that routine for the wanted ends, retrying with
// smaller steps, and adopts the record as a new object; the shorter overloads chain it. The
// members aimed at a parameter point go through N_sureve instead, and the trimmed variant chains
// such calls for two box corners before trimming. Member functions return 1000 for success, while
// the record routine signals failure with 1.
#define GKSPXIF_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkBSplineSurfaceSpxIf", (unsigned long)__LINE__, (char const*)0)
#define GKSPXIF_REPORT_TEXT(code, text) \
    gkos_ErrorMessage((long)(code), "GkBSplineSurfaceSpxIf", (unsigned long)__LINE__, (text))

// ---------------------------------------------------------------------------
// The extension routine

namespace {

// Relative positions across the other parameter at which iso curves are sampled. On a range 0 to
// 10 the first lies at 0.7 and the last at 9.2, so neither boundary itself is sampled.
double const kSampleFractions[5] = {0.07, 0.19, 0.45, 0.73, 0.92};
// Largest parameter growth, as a share of the surface's own range, that one reflection may add
// before the distance is split into two passes.
double const kSplitThreshold = 0.9313;

// A weight of -DBL_MAX marks a point without a weight, so w must pass this test before it is used
// as a number.
inline bool my_is_rational(const cpoint& p)
{
    return p.w != -DBL_MAX;
}

// Control point i of row j along the extension direction.
inline cpoint& my_at(cpoint** rows, short direction, int row, int i)
{
    return direction == 1 ? rows[i][row] : rows[row][i];
}

// Closes the routine's own workspace on every way out.
struct my_local_workspace {
    stacks s;
    my_local_workspace() { N_inurbs(&s); }
    ~my_local_workspace() { N_enurbs(&s); }
};

} // namespace

// Direction 1 is u and 2 is v; side 1 is the start and 2 the end. Kind 2 reflects with tangent
// continuity, 3 reflects with curvature matching, 4 continues the end polynomial, and 6 adds a
// straight strip. The out record may be the in record, in which case the old arrays are swapped
// for new ones taken from result.
short my_N_surxsd(surface* in, double distance, short direction, short side, short kind, surface* out,
                  stacks* result, stacks* work)
{
    // Scratch data lives on this private workspace and vanishes on return, so nothing that out
    // keeps may be allocated from local.
    my_local_workspace lw;
    stacks* local = &lw.s;
    if (!in || !out || !in->net || !in->knotvector_u || !in->knotvector_v || (direction != 1 && direction != 2) ||
        (side != 1 && side != 2) || (kind != 2 && kind != 3 && kind != 4 && kind != 6)) {
        E_seterr(14, nullptr);
        return 1;
    }

    int lastU = 0, lastV = 0, ku = 0, kv = 0;
    cpoint** inRows = nullptr;
    short degU = 0, degV = 0;
    double *knotsU = nullptr, *knotsV = nullptr;
    U_surbre(in, &lastU, &lastV, &inRows, &degU, &degV, &ku, &kv, &knotsU, &knotsV);
    knotvector *kvU = nullptr, *kvV = nullptr;
    U_surknp(in, &kvU, &kvV);

    bool const alongU = direction == 1;
    int const n = alongU ? lastU : lastV;
    short const p = alongU ? degU : degV;
    int const k = alongU ? ku : kv;
    double const* K = alongU ? knotsU : knotsV;
    knotvector* kvD = alongU ? kvU : kvV;
    int const m = alongU ? lastV : lastU;
    int const kO = alongU ? kv : ku;
    double const* KO = alongU ? knotsV : knotsU;
    double const R = K[k] - K[0];
    // Written as a negated comparison so that a NaN range is refused along with a zero one; later
    // steps divide by knot spans and by the degree.
    if (p < 1 || !(R > 0.0)) {
        E_seterr(14, nullptr);
        return 1;
    }

    // Where the new boundary lies in parameter: the average over sample iso
    // curves extended by the distance.
    short const curveKind = (kind == 6) ? 2 : kind;
    curve iso;
    U_inicur(&iso);
    // Sizes the curve once for the shared n, p and k, so that each sample can be extracted into
    // the same record.
    if (U_curchk(&iso, n, p, k, nullptr, local) == 1)
        return 1;
    double sum = 0.0;
    int counted = 0;
    for (double f : kSampleFractions) {
        double const at = KO[kO] * f + (1.0 - f) * KO[0];
        if (N_tooscx(in, at, direction, &iso, local) == 1)
            return 1;
        curve extended;
        U_inicur(&extended);
        // A sample that cannot be extended is simply left out of the average; only when all five
        // fail does the routine give up. The new strip thus gets one common parameter length
        // although the rows may differ in size.
        if (N_curxcd(&iso, distance, 1, side, curveKind, &extended, local, local) == 0) {
            double start = 0.0, end = 0.0;
            U_curpar(&extended, &start, &end);
            sum += (side == 1) ? start : end;
            ++counted;
            U_kilcur(&extended, local);
        }
    }
    if (counted == 0) {
        E_seterr(11, nullptr);
        return 1;
    }
    double const avg = sum / counted;

    // A reflection longer than the surface itself has no mirror image.
    if (kind == 2 || kind == 3) {
        // delta is the parameter growth. The second pass gets the share of distance worth about R
        // / 2 and the first the rest. With R = 1, delta = 2 and distance 8, d2 is 2, so the passes
        // cover 6 and then 2, the second starting from the already longer surface.
        double const delta = (side == 1) ? K[0] - avg : avg - K[k];
        if (delta > kSplitThreshold * R) {
            double const d2 = R * distance / (2.0 * delta);
            short status = N_surxsd(in, distance - d2, direction, side, kind, out, result, work);
            if (status != 1)
                status = N_surxsd(out, d2, direction, side, kind, out, work, work);
            return status;
        }
    }

    // The mirror parameter, snapped onto a nearby interior knot.
    double x = (side == 1) ? 2.0 * K[0] - avg : 2.0 * K[k] - avg;
    {
        // Looks for the closest interior knot; a surface with a single span has none, and nearest
        // stays -1. Without the snap, a mirror parameter a hair away from a knot would create a
        // tiny span when it is inserted, and spans are divisors further down.
        int nearest = -1;
        double best = 0.0;
        for (int i = p + 1; i <= k - p - 1; ++i) {
            double const dist = std::fabs(K[i] - x);
            if (nearest < 0 || dist < best) {
                nearest = i;
                best = dist;
            }
        }
        if (nearest >= 0 && best < 1e-6 * R)
            x = K[nearest];
    }

    int r = 0, s = 0, e = 0, nNew = 0;
    // Works out r, the multiplicity already present at the splitting knot, e, the number of new
    // control points per row, and nNew, the last control point index after extension. Kind 4 uses
    // the whole end span, so its splitting knot is the first one inside the boundary.
    if (kind == 4) {
        if (side == 1) {
            double const first = K[p + 1];
            for (int i = p + 1; i <= k && K[i] == first; ++i)
                ++r;
        } else {
            double const first = K[k - p - 1];
            for (int i = k - p - 1; i >= 0 && K[i] == first; --i)
                ++r;
        }
        // In a single-span surface the run counted here is the opposite end knot with its p + 1
        // copies. The cap keeps p - r, the number of insertions, from going negative.
        if (r > p)
            r = p;
        // Inserting p - r knots adds that many points and the new span adds p more. For p = 3, n =
        // 5 and a simple knot, nNew = 5 + 6 - 1 = 10.
        nNew = n + 2 * p - r;
        e = p;
    } else if (kind == 6) {
        nNew = n + p;
    } else {
        // s locates the mirror parameter in the knot vector and fixes how many points lie between
        // it and the boundary. With p = 3, n = 5, s = 4 and r = 0 on side 1, e is 4 and nNew is 5
        // + 4 + 3 = 12.
        if (N_kntfsm(kvD, p, x, (side == 1) ? 2 : 1, &s, &r) == 1)
            return 1;
        if (r > p)
            r = p;
        if (side == 1) {
            nNew = n + s + p - r;
            e = s;
        } else {
            nNew = n + k - s + p - r - 1;
            e = k - s - 1;
        }
        // Tangent matching needs one point beyond the boundary and curvature matching needs two,
        // because row[e - 2] and row[e + 2] are accessed later.
        if (e < 1 || (kind == 3 && p > 1 && e < 2)) {
            E_seterr(6, nullptr);
            return 1;
        }
    }
    int const kNew = p + nNew + 1;
    cpoint** T = nullptr;
    if (kind != 6) {
        // Each row of T holds 2e + 1 points with the boundary point in the middle at index e. One
        // half receives the existing stretch, the other half the new points.
        T = S_getc2d(m, 2 * e, local);
        if (!T)
            return 1;
    }

    // The input's content, given back on failure or released on success.
    surface const kept = *in;
    // The saved record shares its arrays with the input. In place, K, KO and inRows keep pointing
    // into those old arrays, so they must stay allocated until the last read.
    bool const inPlace = out == in;
    surface Q;
    U_inisur(&Q);
    if (kind != 6 && U_surcop(in, &Q, local) == 1)
        return 1;

    int const outLastU = alongU ? nNew : lastU;
    int const outLastV = alongU ? lastV : nNew;
    int const outKu = alongU ? kNew : ku;
    int const outKv = alongU ? kv : kNew;
    // The arrays that out keeps come from the caller's stacks: result when the input record is
    // refilled, work when a separate record is sized.
    short status = inPlace ? U_getsur(in, outLastU, outLastV, degU, degV, outKu, outKv, result)
                           : U_surchk(out, outLastU, outLastV, degU, degV, outKu, outKv, nullptr, work);
    if (status == 1) {
        if (inPlace)
            *in = kept;
        return 1;
    }
    // From here on a failure gives the record its former content back.
    auto fail = [&]() -> short {
        // Both stacks are asked to release the new arrays, since they were taken from result while
        // knot removal on out runs with work. The old content goes back first, so the caller can
        // try again with the same record.
        if (inPlace) {
            surface fresh = *in;
            *in = kept;
            U_kilsur(&fresh, result);
            if (work != result)
                U_kilsur(&fresh, work);
        }
        return 1;
    };

    cpoint** outRows = nullptr;
    double *outKnotsU = nullptr, *outKnotsV = nullptr;
    U_surpwu(out, &outRows, &outKnotsU, &outKnotsV);
    double* outK = alongU ? outKnotsU : outKnotsV;
    double* outKO = alongU ? outKnotsV : outKnotsU;
    for (int i = 0; i <= kO; ++i)
        outKO[i] = KO[i];

    if (kind == 6) {
        // Mirrors x back outside the boundary. This equals avg unless x was snapped to a knot, in
        // which case the strip length follows the knot.
        double const xNew = (side == 1) ? 2.0 * K[0] - x : 2.0 * K[k] - x;
        if (side == 1) {
            for (int i = 0; i <= p; ++i)
                outK[i] = xNew;
            // Starting at K[1] drops one copy of the clamped boundary knot, leaving it with
            // multiplicity p. For p = 2, knots 0 0 0 1 1 1 and xNew = -0.5 give -0.5 three times,
            // then 0 0 1 1 1.
            for (int i = 1; i <= k; ++i)
                outK[p + i] = K[i];
        } else {
            for (int i = 0; i < k; ++i)
                outK[i] = K[i];
            for (int i = 0; i <= p; ++i)
                outK[k + i] = xNew;
        }
        int const shift = (side == 1) ? p : 0;
        for (int j = 0; j <= m; ++j)
            for (int i = 0; i <= n; ++i)
                my_at(outRows, direction, j, i + shift) = my_at(inRows, direction, j, i);
        // Scale for the end leg so that the strip follows the boundary derivative over the added
        // parameter length. With p = 3, a first span of 2 and xNew 0.5 below the boundary, lambda
        // is 3 * (-0.5) / 2 = -0.75, which places the end point backwards from the boundary.
        double const lambda = (side == 1) ? p * (xNew - K[0]) / (K[p + 1] - K[0])
                                          : p * (xNew - K[k]) / (K[k] - K[k - p - 1]);
        for (int j = 0; j <= m; ++j) {
            cpoint const boundary = my_at(inRows, direction, j, side == 1 ? 0 : n);
            cpoint const neighbour = my_at(inRows, direction, j, side == 1 ? 1 : n - 1);
            point const b = A_exteco(boundary);
            point const nb = A_exteco(neighbour);
            point d, endPoint;
            if (side == 1)
                G_vecdir(b, nb, &d);
            else
                G_vecdir(nb, b, &d);
            G_vecpfv(b, lambda, d, &endPoint);
            cpoint E;
            // The far end point takes over the neighbour's weight, so a rational row stays
            // rational throughout the strip; a row without weights gets a plain point.
            if (my_is_rational(neighbour))
                A_weight(endPoint, A_extwei(neighbour), &E);
            else
                A_poicpt(endPoint, &E);
            if (side == 1) {
                my_at(outRows, direction, j, 0) = E;
                // The points between the far end and the boundary are evenly spaced blends, which
                // gives the straight strip the surface's degree p. For p = 3 the blends sit at 1/3
                // and 2/3.
                for (int i = 1; i < p; ++i) {
                    double const t = (double)i / p;
                    A_comcpt(1.0 - t, E, t, boundary, &my_at(outRows, direction, j, i));
                }
            } else {
                my_at(outRows, direction, j, n + p) = E;
                for (int i = 1; i < p; ++i) {
                    double const t = (double)i / p;
                    A_comcpt(1.0 - t, boundary, t, E, &my_at(outRows, direction, j, n + i));
                }
            }
        }
        // The boundary knot has p copies here, and tangent continuity makes one of them redundant.
        int removed = 0;
        status = N_toosrm(out, side == 1 ? K[0] : K[k], 1, 1e-7, direction, &removed, out, work);
        if (status == 1)
            return fail();
        if (inPlace)
            U_kilsur(const_cast<surface*>(&kept), result);
        return status;
    }

    // Kinds 2, 3 and 4: separate the stretch next to the boundary.
    double const y = (kind == 4) ? ((side == 1) ? K[p + 1] : K[k - p - 1]) : x;
    // Raising the knot y to multiplicity p makes the surface pass through a control point there,
    // so the stretch up to the boundary depends on its own e + 1 points alone. This happens on the
    // copy Q; in is left untouched.
    if (r < p && N_tooski(&Q, y, p - r, direction, &Q, local, local) == 1)
        return fail();
    int qLastU = 0, qLastV = 0, qKu = 0, qKv = 0;
    cpoint** qRows = nullptr;
    double *qKnotsU = nullptr, *qKnotsV = nullptr;
    U_surbre(&Q, &qLastU, &qLastV, &qRows, nullptr, nullptr, &qKu, &qKv, &qKnotsU, &qKnotsV);
    int const nq = alongU ? qLastU : qLastV;
    int const kq = alongU ? qKu : qKv;
    double const* KQ = alongU ? qKnotsU : qKnotsV;
    // The output arrays were sized from nNew and kNew before the insertion. Should the insertion
    // have given other counts, the copies below would run past those arrays, so the routine stops
    // here.
    if (nq + e != nNew || kq + (side == 1 ? (kind == 4 ? p : s) : (kind == 4 ? p : k - s - 1)) != kNew)
        return fail();

    int const shift = (side == 1) ? e : 0;
    for (int j = 0; j <= m; ++j) {
        for (int i = 0; i <= nq; ++i)
            my_at(outRows, direction, j, i + shift) = my_at(qRows, direction, j, i);
        // The existing stretch fills the half of T on the surface's side, and the boundary point
        // lands at index e for both sides.
        for (int i = 0; i <= e; ++i)
            T[j][side == 1 ? e + i : i] = my_at(qRows, direction, j, side == 1 ? i : nq - e + i);
    }

    if (side == 1) {
        // One new span is enough for kind 4: p + 1 copies of the far parameter, followed by the
        // old knots without their first copy.
        if (kind == 4) {
            for (int i = 0; i <= p; ++i)
                outK[i] = 2.0 * KQ[0] - x;
            for (int i = 1; i <= kq; ++i)
                outK[p + i] = KQ[i];
        } else {
            for (int i = 1; i <= kq; ++i)
                outK[s + i] = KQ[i];
            // Walks outwards from the boundary and repeats the old spans in mirrored order. With p
            // = 3, s = 4, x = 1.5 and old knots 0 (four times), 1, 2, ..., the boundary 0 sits at
            // outK[5], outK[4] becomes -1, and the closing knot is -1 - 0.5 = -1.5.
            for (int place = s, i = p; place >= p + 1; --place, ++i)
                outK[place] = outK[place + 1] - (KQ[i + 1] - KQ[i]);
            double const first = outK[p + 1] - (KQ[s + 1] - KQ[s]);
            for (int i = 0; i <= p; ++i)
                outK[i] = first;
        }
    } else {
        for (int i = 0; i < kq; ++i)
            outK[i] = KQ[i];
        if (kind == 4) {
            for (int i = 0; i <= p; ++i)
                outK[kq + i] = 2.0 * KQ[kq] - x;
        } else {
            int place = kq;
            // Mirrors the spans past the end, reading the input's own knots K rather than KQ. For
            // end knot 3, interior knots 1 and 2, and x = 1.5, the new knots are 4 and then 4 + (2
            // - 1.5) = 4.5.
            for (int i = k - p - 1; i >= s + 1; --i, ++place)
                outK[place] = outK[place - 1] + (K[i + 1] - K[i]);
            double const last = outK[place - 1] + (K[s + 1] - x);
            for (int i = 0; i <= p; ++i)
                outK[place + i] = last;
        }
    }
    // Asked of the saved record, because in place the input record already holds the new, partly
    // filled arrays.
    bool const rational = U_issurr(&kept) != 0;

    if (kind == 4) {
        int** binomial = S_geti2d(p, p, local);
        cpoint* Z = S_getc1d(p, local);
        if (!binomial || !Z)
            return fail();
        // Row i of this table supplies the binomial coefficients of the i-th difference, used
        // first to take derivatives and then to undo the step.
        M_pastri(binomial, p);
        if (side == 1) {
            // a is the length of the new span and h that of the existing end span. Derivatives are
            // taken over h and turned back into control points over a, so the two spans may differ
            // in length.
            double const a = x - KQ[0];
            double const h = KQ[p + 1] - KQ[0];
            for (int j = 0; j <= m; ++j) {
                cpoint* row = T[j];
                // c runs through p! / (p - i)! / h^i, the factor that turns the i-th control point
                // difference into the i-th derivative. For p = 3 and h = 2 it is 1.5, 1.5 and
                // 0.75.
                double c = p / h;
                for (int i = 1; i <= p; ++i) {
                    Z[i] = row[e + i];
                    double sigma = (i % 2) ? -1.0 : 1.0;
                    for (int b = 0; b < i; ++b, sigma = -sigma)
                        A_updcpt(binomial[i][b] * sigma, row[e + b], &Z[i]);
                    A_scacpt(c, Z[i], &Z[i]);
                    c = (p - i) * c / h;
                }
                // f is the inverse factor for the new span, a^i * (p - i)! / p!. For p = 3 and a =
                // 1 it is 1/3, 1/6 and 1/6. The update is skipped at i = p, where it would divide
                // by zero.
                double f = a / p;
                for (int i = 1; i <= p; ++i) {
                    double const sigmaI = (i % 2) ? 1.0 : -1.0;
                    A_scacpt(-sigmaI * f, Z[i], &row[e - i]);
                    if (i < p)
                        f = a * f / (p - i);
                    // Solves the difference formula for the one unknown point. It needs the points
                    // nearer the boundary, so i must run outwards from 1.
                    double sigma = sigmaI;
                    for (int b = 0; b < i; ++b, sigma = -sigma)
                        A_updcpt(binomial[i][b] * sigma, row[e - b], &row[e - i]);
                }
                for (int i = 0; rational && i < e; ++i) {
                    // Extrapolated weights can shrink, grow or change sign quickly. Only the new
                    // points are tested, and the negated form also refuses NaN.
                    if (!(row[i].w >= 0.001 && row[i].w <= 100.0)) {
                        E_seterr(5, nullptr);
                        return fail();
                    }
                }
            }
        } else {
            double const a = KQ[kq] - x;
            double const h = KQ[kq] - KQ[kq - p - 1];
            for (int j = 0; j <= m; ++j) {
                cpoint* row = T[j];
                // The same derivation seen from the end: differences run backwards, so odd
                // derivatives take a negative factor and c changes sign on each step.
                double c = -p / h;
                for (int i = 1; i <= p; ++i) {
                    Z[i] = row[e - i];
                    double sigma = (i % 2) ? -1.0 : 1.0;
                    for (int b = 0; b < i; ++b, sigma = -sigma)
                        A_updcpt(binomial[i][b] * sigma, row[e - b], &Z[i]);
                    A_scacpt(c, Z[i], &Z[i]);
                    c = (p - i) * (-c) / h;
                }
                double f = a / p;
                for (int i = 1; i <= p; ++i) {
                    A_scacpt(f, Z[i], &row[e + i]);
                    if (i < p)
                        f = a * f / (p - i);
                    double sigma = (i % 2) ? 1.0 : -1.0;
                    for (int b = 0; b < i; ++b, sigma = -sigma)
                        A_updcpt(binomial[i][b] * sigma, row[e + b], &row[e + i]);
                }
                for (int i = e + 1; rational && i <= 2 * e; ++i) {
                    if (!(row[i].w >= 0.001 && row[i].w <= 100.0)) {
                        E_seterr(5, nullptr);
                        return fail();
                    }
                }
            }
        }
    } else {
        // Reflection of the stretch next to the boundary in the plane through
        // the boundary point normal to the first leg.
        for (int j = 0; j <= m; ++j) {
            cpoint* row = T[j];
            point const P = A_exteco(row[e]);
            point const N = A_exteco(row[side == 1 ? e + 1 : e - 1]);
            point d;
            // Each row has its own mirror plane. With the boundary point at the origin and its
            // neighbour at (1, 0, 0), the first new point is (-1, 0, 0), so the leg runs straight
            // through the boundary.
            G_vecdir(N, P, &d);
            plane mirror;
            // When the first leg has zero length there is no plane normal, and the points are
            // copied unreflected.
            bool const haveLeg = G_vecnor(d, &d) == 0;
            if (haveLeg)
                G_makpln(&mirror, P, d);
            for (int i = 1; i <= e; ++i) {
                cpoint const& from = row[side == 1 ? e + i : e - i];
                cpoint& to = row[side == 1 ? e - i : e + i];
                if (haveLeg)
                    G_reflcp(from, mirror, &to);
                else
                    to = from;
            }
        }
        if (!rational) {
            // Reflection alone matches the first derivative; the second new point is moved to
            // match the second derivative as well. Degree 1 has none to match, hence the test on
            // p.
            if (kind == 3 && p > 1) {
                for (int j = 0; j <= m; ++j) {
                    cpoint* row = T[j];
                    if (side == 1) {
                        // rho is 2 plus the ratio of the second span to the first. Equal spans
                        // give 3: with neighbours at 1/3 and 1 and the first new point at -1/3,
                        // the second becomes 1 + 3 * (-1/3 - 1/3) = -1, as expected on a straight
                        // line.
                        double const rho = (KQ[p + 2] - KQ[p + 1]) / (KQ[p + 1] - KQ[0]) + 2.0;
                        A_circpt(row[e + 2], rho, row[e - 1], -rho, row[e + 1], &row[e - 2]);
                    } else {
                        double const rho = (KQ[kq - p - 1] - KQ[kq - p - 2]) / (KQ[kq] - KQ[kq - p - 1]) + 2.0;
                        A_circpt(row[e - 2], rho, row[e + 1], -rho, row[e - 1], &row[e + 2]);
                    }
                }
            }
        } else {
            // The weights next to the boundary follow the weight derivative.
            double const h1 = (side == 1) ? KQ[p + 1] - KQ[0] : KQ[kq] - KQ[kq - p - 1];
            double const g = 2.0 * p / h1;
            // beta is the largest relative weight slope over the rows, doubled through g. The
            // single value is applied to all rows; on a tie the earlier row stays bestRow.
            double beta = -1e20;
            int bestRow = 0;
            for (int j = 0; j <= m; ++j) {
                cpoint const* row = T[j];
                double const inner = row[side == 1 ? e + 1 : e - 1].w;
                double const value = (inner - row[e].w) * g / row[e].w;
                if (value > beta) {
                    beta = value;
                    bestRow = j;
                }
            }
            double s0 = 0.0, s1 = 0.0, q = 1.0, c3 = 0.0;
            bool const curvature = kind == 3 && p > 1;
            if (curvature) {
                double const h2 = (side == 1) ? KQ[p + 2] - KQ[p + 1] : KQ[kq - p - 1] - KQ[kq - p - 2];
                double const gp = p / h1;
                // q and c3 come from the second derivative formula at a clamped end; c3 is the
                // same ratio as rho in the unweighted case. For p = 3 and both spans 1, q and c3
                // are both 3. p > 1 keeps q from being zero, which matters for qInv.
                q = (p - 1) * p / ((h1 + h2) * h1);
                c3 = (2.0 * h1 + h2) / h1;
                double const c4 = -2.0 * gp * beta;
                cpoint const* row = T[bestRow];
                rmatrix A;
                M_inirma(&A);
                // The matrix has four rows, one each for x, y, z and w, and two unknowns, so the
                // system is overdetermined and is solved by least squares. It is set up on bestRow
                // only, from the points as reflected above.
                if (M_getrma(&A, 3, 1, 0, 3, local) == 1)
                    return fail();
                int lr = 0, lc = 0, band = 0;
                double** a = nullptr;
                MATRIXTYPE type = 0;
                M_rmabre(&A, &lr, &lc, &a, &type, &band);
                double rhs[4];
                double solution[2] = {0.0, 0.0};
                for (int c = 0; c < 4; ++c) {
                    auto coord = [&](const cpoint& pt) { return c == 0 ? pt.x : c == 1 ? pt.y : c == 2 ? pt.z : pt.w; };
                    double const P0 = coord(row[e - 2]), P1 = coord(row[e - 1]), P2 = coord(row[e]);
                    double const P3 = coord(row[e + 1]), P4 = coord(row[e + 2]);
                    a[c][0] = gp * (P2 - P3);
                    a[c][1] = P2;
                    rhs[c] = (P2 - P3) * c4 + ((P3 - P1) * c3 + (P0 - P4)) * q;
                }
                if (M_lsslsy(&A, rhs, solution, local) == 1)
                    return fail();
                s0 = solution[0];
                s1 = solution[1];
            }
            double const interval = (side == 1) ? outK[s + 1] - outK[s] : outK[kq] - outK[kq - 1];
            // Chosen so that bestRow's new weight mirrors its inner one. With p = 3, spans of 1,
            // boundary weight 1 and inner weight 1.2, beta is 1.2, g2 is 2.4, and the new weight
            // is 2.4 * 1 - 1.2 = 1.2.
            double const g2 = interval * beta / p + 2.0;
            double const qInv = 1.0 / q;
            double const g3 = g2 * (s0 + 2.0 * beta);
            for (int j = 0; j <= m; ++j) {
                cpoint* row = T[j];
                if (side == 1) {
                    // Replaces the reflected neighbour. With beta = 0 the factor is 2 and this is
                    // the ordinary point reflection 2 * boundary - inner. It must come before the
                    // curvature step, which reads the new value.
                    A_comcpt(g2, row[e], -1.0, row[e + 1], &row[e - 1]);
                    if (curvature) {
                        cpoint const P1 = row[e - 1], P2 = row[e], P3 = row[e + 1], P4 = row[e + 2];
                        cpoint t;
                        // With g3 and s1 at zero this reduces to the unweighted formula, P4 + c3 *
                        // (P1 - P3); the extra terms carry the weight correction found by the
                        // least squares solution.
                        A_comcpt(g3, P2, -g3, P3, &t);
                        A_updcpt(s1, P2, &t);
                        A_scacpt(qInv, t, &t);
                        A_updcpt(1.0, P4, &t);
                        A_updcpt(c3, P1, &t);
                        A_updcpt(-c3, P3, &t);
                        row[e - 2] = t;
                    }
                } else {
                    A_comcpt(g2, row[e], -1.0, row[e - 1], &row[e + 1]);
                    if (curvature) {
                        cpoint const P0 = row[e - 2], P1 = row[e - 1], P2 = row[e], P3 = row[e + 1];
                        cpoint t;
                        A_comcpt(g3, P2, -g3, P3, &t);
                        A_updcpt(s1, P2, &t);
                        A_scacpt(qInv, t, &t);
                        A_updcpt(1.0, P0, &t);
                        A_updcpt(-c3, P1, &t);
                        A_updcpt(c3, P3, &t);
                        row[e + 2] = t;
                    }
                }
            }
        }
    }

    // Only the new half is written. The boundary point and everything inside it already came from
    // Q.
    for (int j = 0; j <= m; ++j) {
        if (side == 1)
            for (int i = 0; i < e; ++i)
                my_at(outRows, direction, j, i) = T[j][i];
        else
            for (int i = 1; i <= e; ++i)
                my_at(outRows, direction, j, nq + i) = T[j][e + i];
    }
    int removed = 0;
    // Takes out the copies of y that were inserted only to isolate the stretch, so that the old
    // part of the surface does not keep extra knots.
    if (p - r > 0) {
        status = N_toosrm(out, y, p - r, 1e-5, direction, &removed, out, work);
        if (status == 1)
            return fail();
    }
    // The number of redundant boundary knots depends on the continuity reached: one for tangent,
    // two for curvature, and all p for kind 4, where the same polynomial continues across the
    // boundary.
    int const boundaryRemovals = (kind == 2) ? 1 : (kind == 3) ? 2 : p;
    status = N_toosrm(out, side == 1 ? K[0] : K[k], boundaryRemovals, 1e-7, direction, &removed, out, work);
    if (status == 1)
        return fail();
    // Must stay last: in place, K and inRows refer to these old arrays until this point.
    if (inPlace)
        U_kilsur(const_cast<surface*>(&kept), result);
    return status;
}

// ---------------------------------------------------------------------------
// Surface extension

namespace {

// The extension kind of a continuity; values without a kind of their own
// extend tangent-continuously.
short my_extension_kind(GkContinuityType continuity)
{
    // Value 4 selects the straight strip, 5 the curvature-matching reflection and 9 the polynomial
    // continuation.
    switch ((int)continuity) {
    case 4:
        return 6;
    case 5:
        return 3;
    case 9:
        return 4;
    default:
        return 2;
    }
}

// Limits the distance so that an arc-shaped boundary running along the
// direction is never extended past a full circle. A boundary that cannot be
// taken from the record is left unlimited.
long my_limit_by_circle(const GkBSplineSurface& surface, GkSurfParamType direction, unsigned long side,
                        double& distance)
{
    // For direction 0 (u) the boundaries running along it lie at the two v limits, and for
    // direction 1 at the two u limits. Each is examined in turn and can only lower the distance,
    // so the tighter limit wins.
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    double const values[2] = {direction ? domain.GetMin().x : domain.GetMin().y,
                              direction ? domain.GetMax().x : domain.GetMax().y};
    for (double value : values) {
        stacks workspace;
        GkSpxStackHandler bracket(&workspace);
        curve iso;
        U_inicur(&iso);
        // The boundary runs along the direction at the other parameter's value.
        if (N_tooscx(static_cast<::surface*>(surface.GetQdNurbPointer()), value, direction ? 2 : 1, &iso,
                     &workspace) == 1)
            continue;
        GkBSplineCurve boundary(&iso, 3, 1);
        boundary.OnStack(surface.GetContext());
        GkExtent1d const interval = boundary.GetNaturalInterval();
        double const length = boundary.ApproximateLength(interval, 4);
        GkAxis2Placement placement;
        double radius = 0.0, startAngle = 0.0, endAngle = 0.0;
        // The arc test tolerance is one percent of the boundary's length, so it scales with the
        // model. A boundary of zero length or one that is no arc sets no limit.
        if (!(length > 0.0) || !boundary.IsArc(10, 0.01 * length, placement, radius, startAngle, endAngle))
            continue;
        // The arc is fitted again from end points and end tangents, and this second fit supplies
        // the radius and angles used for the limit.
        GkVector3d start[2], end[2];
        long status = boundary.Evaluate(interval.GetMin(), 1, 0, start);
        if (status == 1000)
            status = boundary.Evaluate(interval.GetMax(), 1, 1, end);
        if (status != 1000) {
            GKSPXIF_REPORT(status);
            return status;
        }
        int fits = 0;
        status = gkgu_CircleFromPointsTangents(start[0], start[1], end[0], end[1], 2.0, fits, placement, radius,
                                               startAngle, endAngle);
        if (status != 1000) {
            GKSPXIF_REPORT(status);
            return status;
        }
        if (!fits)
            continue;
        // Arc length still free on the circle, per unit radius; the angles are in degrees. A
        // quarter arc of radius 10 leaves 1.5 * pi, so the distance is capped near 47.1, or near
        // 23.6 per end when both ends are extended.
        double left = 2.0 * M_PI - std::fabs(endAngle - startAngle) * M_PI / 180.0;
        if (side == 2)
            left *= 0.5;
        if (distance > radius * left)
            distance = radius * left;
    }
    return 1000;
}

} // namespace

// Direction 0 is u and 1 is v; side 0 is the start, 1 the end and 2 both. On success the caller
// receives a separate new object, and this surface stays unchanged.
long GkBSplineSurface::CreateExtendedSurface(const GkContext& context, GkSurfParamType direction, unsigned long side,
                                             double distance, GkContinuityType continuity,
                                             GkBSplineSurface*& result) const
{
    if (EnsureNet() != 1000 || !m_pRecord) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    GkExtent2d const domain = GetNaturalUVDomain();
    // A surface closed in the wanted direction has no free boundary there, so the result is a
    // plain copy.
    if (IsClosed(domain, direction, nullptr)) {
        result = new (context) GkBSplineSurface(*this);
        return 1000;
    }
    // Straight strips leave along the tangent and cannot wrap round a circle, so the limit is
    // skipped for them.
    if ((int)continuity != 4) {
        long const status = my_limit_by_circle(*this, direction, side, distance);
        if (status != 1000)
            return status;
    }
    short const kind = my_extension_kind(continuity);

    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    surface* S = my_create_spx_surface(*this, &workspace);
    if (!S)
        return 1001;

    // A boundary collapsed to a point is not extended.
    bool degenerate[2][2] = {{false, false}, {false, false}}; // [direction][end]
    // The minimum corner stands for the two start boundaries and the maximum corner for the two
    // end boundaries. A nonzero along marks the u boundary as collapsed, zero the v boundary. It
    // is reset between the two queries so that no old value carries over.
    GkSurfParamType along = 0;
    if (IsSingularity(domain.GetMin(), along)) {
        if (along)
            degenerate[0][0] = true;
        else
            degenerate[1][0] = true;
    }
    along = 0;
    if (IsSingularity(domain.GetMax(), along)) {
        if (along)
            degenerate[0][1] = true;
        else
            degenerate[1][1] = true;
    }

    if (direction == 0 || direction == 1) {
        short const code = direction ? 2 : 1;
        for (int end = 0; end < 2; ++end) {
            bool const wanted = (end == 0) ? (side == 0 || side == 2) : (side == 1 || side == 2);
            if (!wanted || degenerate[direction][end])
                continue;
            short const passSide = end ? 2 : 1;
            double g = distance;
            // Halves the step after each failure until it drops below a hundredth of the distance.
            // For distance 10 the steps are 10, 5, 2.5 and so on down to 0.15625; the next, 0.078,
            // gives up. Retrying relies on the routine restoring S when it fails in place.
            while (my_N_surxsd(S, g, code, passSide, kind, S, &workspace, &workspace) != 0) {
                g /= 2.0;
                if (distance / 100.0 > g) {
                    GKSPXIF_REPORT(1001);
                    return 1001;
                }
            }
            if (E_surinp(S, nullptr) != 0) {
                GKSPXIF_REPORT(1001);
                return 1001;
            }
            // After a reduced first step the surface grows in doubling steps. With distance 10 and
            // a first success at 2.5, one pass of 5 follows, for 7.5 in all. Each pass is
            // validated, and a failure here is final.
            while (distance / 2.0 > g) {
                g *= 2.0;
                if (my_N_surxsd(S, g, code, passSide, kind, S, &workspace, &workspace) == 1 ||
                    E_surinp(S, nullptr) != 0) {
                    GKSPXIF_REPORT(1001);
                    return 1001;
                }
            }
        }
    }
    return my_adopt_spx_surface(context, S, result);
}

// Extends both ends in the one direction by the same distance.
long GkBSplineSurface::CreateExtendedSurface(const GkContext& context, GkSurfParamType direction, double distance,
                                             GkContinuityType continuity, GkBSplineSurface*& result) const
{
    long const status = CreateExtendedSurface(context, direction, 2, distance, continuity, result);
    if (status != 1000)
        GKSPXIF_REPORT(status);
    return status;
}

// Runs u first and then v on the intermediate surface, so the v strips also span the newly added u
// parts and the corners are filled.
long GkBSplineSurface::CreateExtendedSurface(const GkContext& context, double distance, GkContinuityType continuity,
                                             GkBSplineSurface*& result) const
{
    GkBSplineSurface* inU = nullptr;
    long status = CreateExtendedSurface(context, 0, 2, distance, continuity, inU);
    if (status != 1000) {
        GKSPXIF_REPORT(status);
        return status;
    }
    // The intermediate is released on each way out from here. The v pass always builds its own
    // object, even for a closed surface, so result never refers to it.
    GkObjDelete dropIntermediate(inU);
    status = inU->CreateExtendedSurface(context, 1, 2, distance, continuity, result);
    if (status != 1000) {
        GKSPXIF_REPORT(status);
        return status;
    }
    return 1000;
}

// Grows the surface far enough to contain uv. A return of 1000 with a null result means that no
// extension was needed, so callers must test both.
long GkBSplineSurface::CreateUVExtendedSurface(const GkContext& context, const GkVector2d& uv,
                                               GkContinuityType continuity, int periodicU, int periodicV,
                                               const GkVector2d& size, GkBSplineSurface*& result) const
{
    result = nullptr;
    if (EnsureNet() != 1000 || !m_pRecord) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    short const kind = my_extension_kind(continuity);
    GkExtent2d const domain = GetNaturalUVDomain();
    double target[2] = {uv.x, uv.y};
    double const lo[2] = {domain.GetMin().x, domain.GetMin().y};
    double const hi[2] = {domain.GetMax().x, domain.GetMax().y};
    double const step[2] = {size.x, size.y};
    int const periodic[2] = {periodicU, periodicV};
    // In a periodic direction the target is moved by one period at most, towards the domain,
    // instead of being extended to.
    for (int d = 0; d < 2; ++d) {
        if (!periodic[d])
            continue;
        if (target[d] < lo[d])
            target[d] = target[d] + step[d];
        else if (target[d] > hi[d])
            target[d] = target[d] - step[d];
    }
    if (domain.ContainsPoint2d(GkVector2d(target[0], target[1]), 1e-12))
        return 1000;
    for (int d = 0; d < 2; ++d) {
        if (periodic[d] || (target[d] >= lo[d] && target[d] <= hi[d]))
            continue;
        bool reached = false;
        // Rounds the target outwards to a whole number of steps. For a domain 0 to 1 with step 1,
        // a target of 2.3 becomes 3. A zero step, or a target more than 101 steps away, ends in
        // 1001.
        for (int i = 1; i <= 101 && !reached; ++i) {
            double const candidate = (target[d] < lo[d]) ? lo[d] - i * step[d] : hi[d] + i * step[d];
            if ((target[d] < lo[d] && candidate <= target[d]) || (target[d] > hi[d] && candidate >= target[d])) {
                target[d] = candidate;
                reached = true;
            }
        }
        if (!reached) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
    }
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    surface extended;
    U_inisur(&extended);
    short flag = 0;
    point at;
    surface* own = static_cast<surface*>(m_pRecord);
    // The extended surface is a by-product of evaluating at the target; the point itself is not
    // used here. A failed call gets one more attempt on a freshly initialised record.
    if (N_sureve(own, target[0], target[1], 0, kind, &extended, &flag, &at, 0, &workspace) != 0) {
        U_inisur(&extended);
        if (N_sureve(own, target[0], target[1], 0, kind, &extended, &flag, &at, 0, &workspace) != 0) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
    }
    long const status = my_adopt_spx_surface(context, &extended, result);
    if (status != 1000)
        return status;
    // An extension with a parameter diagonal over 20 times that of size is only reported; the
    // surface is still returned with 1000.
    if (result->GetNaturalUVDomain().GetSize().Length() > 20.0 * size.Length())
        GKSPXIF_REPORT_TEXT(1024, "Extending Surface Too Much");
    return 1000;
}

// Grows a copy until both box corners are covered, then cuts it back to the box.
long GkBSplineSurface::CreateExtendedTrimmedSurface(const GkContext& context, const GkExtent2d& box,
                                                    GkContinuityType continuity, GkSurface*& result) const
{
    result = nullptr;
    if (EnsureNet() != 1000 || !m_pRecord) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    GkExtent2d const domain = GetNaturalUVDomain();
    GkVector2d const size = domain.GetSize();
    int const periodicU = IsPeriodic(domain, 0);
    int const periodicV = IsPeriodic(domain, 1);
    GkBSplineSurface* current = new (context) GkBSplineSurface(*this);
    GkVector2d const corners[2] = {box.GetMin(), box.GetMax()};
    // Periodicity, size and the containment test refer to the original domain for both corners,
    // while the second call works on the surface already grown for the first.
    for (GkVector2d const& corner : corners) {
        if (domain.ContainsPoint2d(corner, 1e-12))
            continue;
        GkBSplineSurface* extended = nullptr;
        long const status =
            current->CreateUVExtendedSurface(context, corner, continuity, periodicU, periodicV, size, extended);
        // Success without a surface is treated as an error with code 1006. Exactly one
        // intermediate is owned at a time, and it is deleted here or replaced below.
        if (status != 1000 || !extended) {
            delete current;
            long const code = (status != 1000) ? status : 1006;
            GKBSURF_REPORT(code);
            return code;
        }
        delete current;
        current = extended;
    }
    // Assigned before trimming, so when the trim fails the caller gets its status together with a
    // non-null surface to dispose of.
    result = current;
    // The result is a plain B-spline surface: its trim is the library one.
    GkExtent2d trimBox(box);
    long const status = current->TrimWithDomainByLibrary(trimBox);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    return 1000;
}

// Evaluates with straight continuation outside the domain and builds no lasting surface. uv is
// used as given, without any periodic shift, and point is written only on success.
long GkBSplineSurface::EvaluatePointOnExtendedSurface(const GkVector2d& uv, GkVector3d& point) const
{
    if (EnsureNet() != 1000 || !m_pRecord) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    surface extended;
    U_inisur(&extended);
    short flag = 0;
    ::point at;
    surface* own = static_cast<surface*>(m_pRecord);
    if (N_sureve(own, uv.x, uv.y, 0, 6, &extended, &flag, &at, 0, &workspace) != 0) {
        U_inisur(&extended);
        if (N_sureve(own, uv.x, uv.y, 0, 6, &extended, &flag, &at, 0, &workspace) != 0) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
    }
    point = GkVector3d(at.x, at.y, at.z);
    return 1000;
}
