// B-spline surfaces built from curve networks, boundaries, sections and
// point grids through the outside NURBS library, and the kernel's own
// library-style routines they need (the bicubic Coons blend, the knots across
// skinned sections). Corner blends report as the surface family itself.

#include "GkBSplineSurfaceSpxIf.h"

#include "GkBSplineSurfaceInternal.h"
#include "GkBlendSurface.h"
#include "GkContext.h"
#include "GkTangentField.h"
#include "gkgu_tsect.h"
#include "GkExtent1d.h"
#include "GkSolutionArray.h"
#include "GkSurfaceReport.h"
#include "gkos_error.h"
#include "gkos_memory.h"
#include "my_nurbs_srf.h"
#include "my_nurbs_srf_fill.h"
#include "spx/fit_into.h"
#include "spx/skin_into.h"
#include "spx/operation.h"

#include <cfloat>
#include <cstddef>
#include <cmath>
#include <vector>

// Whether a record would be taken by a copy of it (my_nurbs_srf.cpp),
// unreported.
bool my_nurb_surface_copyable(qd_surface const* source);
bool my_nurb_surface_copyable_unweighted(qd_surface const* source);

#define GKSPXIF_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkBSplineSurfaceSpxIf", (unsigned long)__LINE__, (char const*)0)
#define GKSPXIF_REPORT_TEXT(code, text) \
    gkos_ErrorMessage((long)(code), "GkBSplineSurfaceSpxIf", (unsigned long)__LINE__, (text))
#define GKSPXIF_ASSERT(cond)                                                                      \
    do {                                                                                          \
        if (!(cond))                                                                              \
            gkos_ErrorMessage(1005L, "GkBSplineSurfaceSpxIf", (unsigned long)__LINE__, "GK_ASSERT"); \
    } while (0)

namespace {

// The library's tables hold at most this many curves of one family.
unsigned long const kMaxFamily = 640;

inline curve* my_record(const GkBSplineCurve* c)
{
    return c ? reinterpret_cast<curve*>(c->GetQdNurbPointer()) : nullptr;
}

inline point my_pt(const GkVector3d& v)
{
    point p;
    p.x = v.x;
    p.y = v.y;
    p.z = v.z;
    return p;
}


// A copy of a library curve on a workspace, in the library's manner: no
// report, null on failure.
curve* my_silent_copy(const curve* source, stacks* workspace)
{
    if (!source || !source->polygon || !source->knotvector)
        return nullptr;
    curve* copy = S_getcus(workspace);
    if (!copy)
        return nullptr;
    U_inicur(copy);
    if (U_curcop(source, copy, workspace) != 0)
        return nullptr;
    return copy;
}

} // namespace

// ---------------------------------------------------------------------------
// Gordon surfaces

namespace {

// Copies one family into a library table, a rational curve replaced by its
// polynomial approximation (the meetings are still found on the curve).
long my_fill_family(const GkContext& context, const GkTA<GkBSplineCurve*>& family, stacks* workspace,
                    std::vector<curve*>& table)
{
    for (unsigned long i = 0; i < family.GetSize(); ++i) {
        GkBSplineCurve const* c = family[i];
        if (!c || !c->GetQdNurbPointer()) {
            GKSPXIF_REPORT(1006);
            return 1006;
        }
        c->AssertValid();
        GkBSplineCurve* approximation = nullptr;
        GkObjDelete dropApproximation;
        if (c->IsRational()) {
            double const tolerance = 1e-6 * c->ApproximateLength(c->GetNaturalInterval(), 5);
            long const status = c->ApproximateRationalCurve(context, tolerance, approximation);
            if (status != 1000) {
                GKSPXIF_REPORT(status);
                return status;
            }
            dropApproximation.SetObj(approximation);
        }
        curve* copy = nullptr;
        long const status = my_copy_to_workspace(approximation ? approximation : c, workspace, copy);
        if (status != 1000)
            return status;
        table[i] = copy;
    }
    return 1000;
}

// The parameter on target of the point where the degenerate curve sits.
long my_project_degenerate(const GkBSplineCurve& degenerate, const GkBSplineCurve& target, double& t)
{
    GkVector3d p;
    long status = degenerate.EvaluatePoint(degenerate.GetNaturalInterval().GetMin(), p);
    if (status != 1000) {
        GKSPXIF_REPORT(status);
        return status;
    }
    GkExtent1d const interval = target.GetNaturalInterval();
    double const tolerance = 1e-6 * target.ApproximateLength(interval, 5);
    int found = 0;
    double distance = 0.0;
    status = target.DropPoint(interval, p, nullptr, tolerance, nullptr, found, t, distance);
    if (status != 1000) {
        GKSPXIF_REPORT(status);
        return status;
    }
    if (!found) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    return 1000;
}

} // namespace

long GkBSplineSurface::CreateGordenSurface(const GkContext& context, const GkTA<GkBSplineCurve*>& first,
                                           const GkTA<GkBSplineCurve*>& second, GkBSplineSurface*& result)
{
    spx_Operation operation; // the systems its fits share are kept for it
    unsigned long const m = first.GetSize();
    unsigned long const n = second.GetSize();
    // The library's tables are fixed; refuse before anything is copied.
    if (m == 0 || n == 0 || m > kMaxFamily || n > kMaxFamily) {
        GKSPXIF_REPORT(1007);
        return 1007;
    }
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    surface made;
    U_inisur(&made);
    double** t1 = S_getr2d((int)n - 1, (int)m - 1, &workspace);
    double** t2 = S_getr2d((int)n - 1, (int)m - 1, &workspace);
    if (!t1 || !t2) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    std::vector<curve*> table1(m, nullptr), table2(n, nullptr);
    long status = my_fill_family(context, first, &workspace, table1);
    if (status == 1000)
        status = my_fill_family(context, second, &workspace, table2);
    if (status != 1000)
        return status;
    if (N_toocco(table1.data(), (int)m - 1, &workspace) == 1 || N_toocco(table2.data(), (int)n - 1, &workspace) == 1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }

    for (unsigned long i = 0; i < m; ++i) {
        GkBSplineCurve const& ci = *first[i];
        for (unsigned long j = 0; j < n; ++j) {
            GkBSplineCurve const& dj = *second[j];
            if (i > 0 && ci.IsDegenerate(1e-12)) {
                double t = 0.0;
                status = my_project_degenerate(ci, dj, t);
                if (status != 1000)
                    return status;
                t1[j][i] = t1[j][i - 1];
                t2[j][i] = t;
            } else if (j > 0 && dj.IsDegenerate(1e-12)) {
                double t = 0.0;
                status = my_project_degenerate(dj, ci, t);
                if (status != 1000)
                    return status;
                t1[j][i] = t;
                t2[j][i] = t2[j - 1][i];
            } else {
                GkSolution buffer[4];
                GkSolutionArray solutions(4, buffer);
                status = ci.GlobalCurveIntersect(ci.GetNaturalInterval(), dj, dj.GetNaturalInterval(), 1e-6,
                                                 solutions);
                if (status != 1000) {
                    GKSPXIF_REPORT(status);
                    return status;
                }
                if (solutions.GetSize() != 1 || solutions[0].m_lType != GK_ST_SINGLE_VALUE) {
                    GKSPXIF_REPORT(1001);
                    return 1001;
                }
                t1[j][i] = solutions[0].m_sStart[0];
                t2[j][i] = solutions[0].m_sStart[1];
            }
        }
    }

    double* x = nullptr;
    double* y = nullptr;
    if (N_asccpg(table1.data(), table2.data(), (int)m - 1, (int)n - 1, t1, t2, 1, &x, &y, &workspace, &workspace) ==
        1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    if (N_ascgor(table1.data(), y, (int)m - 1, table2.data(), x, (int)n - 1, 3, 3, 3, 3, 1, &made, &workspace,
                 &workspace) == 1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    return my_adopt_spx_surface(context, &made, result);
}

// ---------------------------------------------------------------------------
// Coons patches

long GkBSplineSurface::CreateCoonsPatch(const GkContext& context, double tolerance, int bilinear,
                                        const GkTA<GkBSplineCurve*>& boundaries,
                                        const GkTA<GkBSplineCurve*>& derivatives, GkBSplineSurface*& result)
{
    // Four boundaries are read whatever the count; fewer would be read past
    // the array's end.
    if (boundaries.GetSize() != 4) {
        GKSPXIF_REPORT(1007);
        return 1007;
    }
    GKSPXIF_ASSERT(derivatives.GetSize() == 0 || derivatives.GetSize() == 4);

    stacks first, second;
    GkSpxStackHandler firstBracket(&first);
    GkSpxStackHandler secondBracket(&second);

    curve* b[4];
    curve* d[4] = {nullptr, nullptr, nullptr, nullptr};
    for (unsigned long i = 0; i < 4; ++i) {
        b[i] = my_record(boundaries[i]);
        if (!b[i]) {
            GKSPXIF_REPORT(1006);
            return 1006;
        }
    }
    bool const haveDerivatives = derivatives.GetSize() == 4;
    if (haveDerivatives) {
        for (unsigned long i = 0; i < 4; ++i) {
            d[i] = my_record(derivatives[i]);
            if (!d[i] && !bilinear) {
                GKSPXIF_REPORT(1006);
                return 1006;
            }
        }
    }
    if (!haveDerivatives && !bilinear) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    surface made;
    U_inisur(&made);
    if (bilinear) {
        // The library gets copies: the curves it is handed stay the caller's.
        curve* pairU[2];
        curve* pairV[2];
        for (int i = 0; i < 2; ++i) {
            pairU[i] = my_create_spx_curve(b[i], &first);
            pairV[i] = my_create_spx_curve(b[2 + i], &first);
            if (!pairU[i] || !pairV[i]) {
                GKSPXIF_REPORT(1001);
                return 1001;
            }
        }
        if (N_ascblc(pairU, pairV, &made, &first, &second) == 1) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
    } else {
        unsigned long warning = 0;
        if (my_N_ascbbc(tolerance, b[0], d[0], b[1], d[1], b[2], d[2], b[3], d[3], &made, &first, &second,
                        warning) == 1) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
        if (warning == 1)
            GKSPXIF_REPORT_TEXT(1023, "Possible Problem In Coons Patch Creation - Ignoring\n");
    }
    return my_adopt_spx_surface(context, &made, result);
}

namespace {

// The first derivative of a curve at t into d: 0, or 1 on failure.
short my_first_derivative(const curve* c, double t, point& d)
{
    point ders[2];
    if (N_curder(c, t, 1, 1, ders) == 1)
        return 1;
    d = ders[1];
    return 0;
}

// Sets warning to 1 when the derivative curve's point and the boundary's
// tangent differ by more than the tolerance.
short my_check_tangent(const curve* derivative, double td, const curve* boundary, double tb, double tolerance,
                       unsigned long& warning)
{
    point p, q, diff;
    if (N_curevn(derivative, td, 1, &p) == 1 || my_first_derivative(boundary, tb, q) == 1)
        return 1;
    G_vecdif(p, q, &diff);
    double length = 0.0;
    G_vecmag(diff, &length);
    if (length > tolerance)
        warning = 1;
    return 0;
}

// The twist at a corner: the mean of the derivatives of the two derivative
// curves meeting there; warning 2 when they differ by more than 10000 times
// the tolerance.
short my_twist(const curve* a, double ta, const curve* b, double tb, double tolerance, unsigned long& warning,
               point& twist)
{
    point p, q, diff;
    if (my_first_derivative(a, ta, p) == 1 || my_first_derivative(b, tb, q) == 1)
        return 1;
    G_vecdif(p, q, &diff);
    double length = 0.0;
    G_vecmag(diff, &length);
    if (length > 10000.0 * tolerance)
        warning = 2;
    G_veccmb(0.5, p, 0.5, q, &twist);
    return 0;
}

void my_bezier_knots(double* knots, double lo, double hi)
{
    for (int i = 0; i < 4; ++i) {
        knots[i] = lo;
        knots[4 + i] = hi;
    }
}

} // namespace

short my_N_ascbbc(double tolerance, curve* boundary0, curve* derivative0, curve* boundary1, curve* derivative1,
                  curve* boundary2, curve* derivative2, curve* boundary3, curve* derivative3, surface* result,
                  stacks* first, stacks* second, unsigned long& warning)
{
    warning = 0;
    stacks local;
    GkSpxStackHandler bracket(&local);

    curve* given[8] = {boundary0, boundary1, derivative0, derivative1, boundary2, boundary3, derivative2,
                       derivative3};
    for (curve* c : given) {
        if (!c || !c->polygon || !c->knotvector || U_iscurr(c)) {
            E_seterr(14, nullptr);
            return 1;
        }
    }
    curve** set1 = S_getcua(3, first);
    curve** set2 = S_getcua(3, first);
    if (!set1 || !set2)
        return 1;
    // The records are the kernel curves' own: compatibility works on copies.
    for (int i = 0; i < 4; ++i) {
        set1[i] = my_silent_copy(given[i], first);
        set2[i] = my_silent_copy(given[4 + i], first);
        if (!set1[i] || !set2[i])
            return 1;
    }
    if (!U_arecco(set1, 3) && N_toocco(set1, 3, first) == 1)
        return 1;
    if (!U_arecco(set2, 3) && N_toocco(set2, 3, first) == 1)
        return 1;
    curve *b0 = set1[0], *b1 = set1[1], *d0 = set1[2], *d1 = set1[3];
    curve *b2 = set2[0], *b3 = set2[1], *d2 = set2[2], *d3 = set2[3];

    int k2 = 0, k0 = 0;
    double* knots2 = nullptr;
    double* knots0 = nullptr;
    U_curknt(b2, &k2, &knots2);
    U_curknt(b0, &k0, &knots0);
    double const uMin = knots2[0], uMax = knots2[k2];
    double const vMin = knots0[0], vMax = knots0[k0];
    // The Hermite blends run over the boundaries' own parameter ranges, so
    // the derivative curves keep their scale whatever those ranges are.
    double const du = uMax - uMin;
    double const dv = vMax - vMin;

    if (my_check_tangent(d0, vMin, b2, uMin, tolerance, warning) || my_check_tangent(d0, vMax, b3, uMin, tolerance, warning) ||
        my_check_tangent(d1, vMin, b2, uMax, tolerance, warning) || my_check_tangent(d1, vMax, b3, uMax, tolerance, warning) ||
        my_check_tangent(d2, uMin, b0, vMin, tolerance, warning) || my_check_tangent(d2, uMax, b1, vMin, tolerance, warning) ||
        my_check_tangent(d3, uMin, b0, vMax, tolerance, warning) || my_check_tangent(d3, uMax, b1, vMax, tolerance, warning))
        return 1;
    point w00, w10, w11, w01;
    if (my_twist(d0, vMin, d2, uMin, tolerance, warning, w00) || my_twist(d2, uMax, d1, vMin, tolerance, warning, w10) ||
        my_twist(d1, vMax, d3, uMax, tolerance, warning, w11) || my_twist(d3, uMin, d0, vMax, tolerance, warning, w01))
        return 1;

    int p1 = 0, kk1 = 0, p2 = 0, kk2 = 0;
    short deg1 = 0, deg2 = 0;
    cpoint* unused = nullptr;
    double* bk1 = nullptr;
    double* bk2 = nullptr;
    U_curbre(b0, &p1, &unused, &deg1, &kk1, &bk1);
    U_curbre(b2, &p2, &unused, &deg2, &kk2, &bk2);

    surface s1, s2, s3;
    U_inisur(&s1);
    U_inisur(&s2);
    U_inisur(&s3);
    if (U_getsur(&s1, 3, p1, 3, deg1, 7, kk1, &local) == 1 || U_getsur(&s2, p2, 3, deg2, 3, kk2, 7, &local) == 1 ||
        U_getsur(&s3, 3, 3, 3, 3, 7, 7, &local) == 1)
        return 1;

    // S1: the cubic Hermite blend across u of the first set.
    {
        int n = 0;
        cpoint *pb0, *pb1, *pd0, *pd1;
        U_curpol(b0, &n, &pb0);
        U_curpol(b1, &n, &pb1);
        U_curpol(d0, &n, &pd0);
        U_curpol(d1, &n, &pd1);
        cpoint** rows = s1.net->rows;
        for (int j = 0; j <= p1; ++j) {
            A_initcp(pb0[j], &rows[0][j]);
            A_initcp(pb1[j], &rows[3][j]);
            A_comcpt(1.0, rows[0][j], du / 3.0, pd0[j], &rows[1][j]);
            A_comcpt(1.0, rows[3][j], -du / 3.0, pd1[j], &rows[2][j]);
        }
        my_bezier_knots(s1.knotvector_u->knots, uMin, uMax);
        for (int k = 0; k <= kk1; ++k)
            s1.knotvector_v->knots[k] = bk1[k];
    }
    // S2: the same across v of the second set.
    {
        int n = 0;
        cpoint *pb2, *pb3, *pd2, *pd3;
        U_curpol(b2, &n, &pb2);
        U_curpol(b3, &n, &pb3);
        U_curpol(d2, &n, &pd2);
        U_curpol(d3, &n, &pd3);
        cpoint** rows = s2.net->rows;
        for (int i = 0; i <= p2; ++i) {
            A_initcp(pb2[i], &rows[i][0]);
            A_initcp(pb3[i], &rows[i][3]);
            A_comcpt(1.0, rows[i][0], dv / 3.0, pd2[i], &rows[i][1]);
            A_comcpt(1.0, rows[i][3], -dv / 3.0, pd3[i], &rows[i][2]);
        }
        for (int k = 0; k <= kk2; ++k)
            s2.knotvector_u->knots[k] = bk2[k];
        my_bezier_knots(s2.knotvector_v->knots, vMin, vMax);
    }
    // S3: the bicubic patch of the corner data, which S1 and S2 both hold.
    {
        cpoint** P = s3.net->rows;
        cpoint** r1 = s1.net->rows;
        cpoint** r2 = s2.net->rows;
        for (int i = 0; i < 4; ++i) {
            P[i][0] = r1[i][0];
            P[i][3] = r1[i][p1];
        }
        P[0][1] = r2[0][1];
        P[0][2] = r2[0][2];
        P[3][1] = r2[p2][1];
        P[3][2] = r2[p2][2];
        double const s = du * dv / 9.0;
        cpoint t00, t10, t11, t01;
        A_poicpt(w00, &t00);
        A_poicpt(w10, &t10);
        A_poicpt(w11, &t11);
        A_poicpt(w01, &t01);
        A_bilcpt(P[1][0], P[0][1], P[0][0], s, t00, &P[1][1]);
        A_bilcpt(P[3][1], P[2][0], P[3][0], -s, t10, &P[2][1]);
        A_bilcpt(P[1][3], P[0][2], P[0][3], -s, t01, &P[1][2]);
        A_bilcpt(P[2][3], P[3][2], P[3][3], s, t11, &P[2][2]);
        my_bezier_knots(s3.knotvector_u->knots, uMin, uMax);
        my_bezier_knots(s3.knotvector_v->knots, vMin, vMax);
    }

    surface** all = S_getsua(2, &local);
    if (!all)
        return 1;
    all[0] = &s1;
    all[1] = &s2;
    all[2] = &s3;
    if (N_toosco(all, 2, &local) == 1)
        return 1;

    int m = 0, n = 0, ku = 0, kv = 0;
    short degU = 0, degV = 0;
    cpoint** rows1 = nullptr;
    double *knotsU = nullptr, *knotsV = nullptr;
    U_surbre(all[0], &m, &n, &rows1, &degU, &degV, &ku, &kv, &knotsU, &knotsV);
    short const status = U_surchk(result, m, n, degU, degV, ku, kv, nullptr, second);
    if (status == 1)
        return 1;
    int m2 = 0, n2 = 0, m3 = 0, n3 = 0;
    cpoint **rows2 = nullptr, **rows3 = nullptr;
    U_surnet(all[1], &m2, &n2, &rows2);
    U_surnet(all[2], &m3, &n3, &rows3);
    if (m2 != m || n2 != n || m3 != m || n3 != n) {
        E_seterr(2, nullptr);
        return 1;
    }
    cpoint** out = nullptr;
    double *outU = nullptr, *outV = nullptr;
    U_surpwu(result, &out, &outU, &outV);
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= n; ++j)
            A_circpt(rows1[i][j], 1.0, rows2[i][j], -1.0, rows3[i][j], &out[i][j]);
    for (int k = 0; k <= ku; ++k)
        outU[k] = knotsU[k];
    for (int k = 0; k <= kv; ++k)
        outV[k] = knotsV[k];
    return status;
}

// ---------------------------------------------------------------------------
// Skinning, interpolation and N-sided patches

void my_N_makeknts(const double* t, long n, short p, knotvector* knots)
{
    double* k = knots->knots;
    for (long i = 0; i <= p; ++i) {
        k[i] = t[0];
        k[n + 1 + i] = t[n];
    }
    for (long j = 1; j <= n - p; ++j) {
        double a = 0.0;
        for (long i = j; i <= j + p - 1; ++i)
            a += t[i];
        a /= (double)p;
        double candidate = a;
        long at = 0;
        for (long i = 1; i <= n; ++i) {
            if (a < t[i]) {
                at = i;
                break;
            }
        }
        if (at > 0) {
            double const length = t[at] - t[at - 1];
            if (a - t[at - 1] < length / 3.0)
                candidate = t[at - 1];
            else if (t[at] - a < length / 3.0)
                candidate = t[at];
        }
        long const place = p + j;
        double const tol = 1e-12 * (std::fabs(candidate) + 1.0);
        if (at > 0 && place >= 2 && std::fabs(candidate - k[place - 1]) <= tol &&
            std::fabs(candidate - k[place - 2]) <= tol) {
            // A third equal knot would break the curve across the sections:
            // take the middle of the interval, kept in order.
            candidate = 0.5 * (t[at - 1] + t[at]);
            if (candidate < k[place - 1])
                candidate = k[place - 1];
        }
        k[place] = candidate;
    }
}

namespace {

// The surface of a grid fit that answered s: 1001 when the fit failed. The
// record the fit was written into becomes the surface's when copyable
// passes it, the checks a copy of it would have had (a record they refuse
// goes the copy's way, to be refused as before); adopted, when given, says
// which way it went.
template <class Copyable>
long my_surface_of_fit(const GkContext& context, short s, surface& made, my_skin_block& fitBlock, Copyable copyable,
                       GkBSplineSurface*& result, bool* adopted)
{
    if (s == 1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    if (fitBlock.block && made.net == reinterpret_cast<surface*>(fitBlock.block)->net && copyable(fitBlock.block)) {
        result = new (context) GkBSplineSurface(static_cast<void*>(fitBlock.block), 0);
        fitBlock.block = nullptr;
        if (adopted)
            *adopted = true;
        return 1000;
    }
    return my_adopt_spx_surface(context, &made, result);
}

} // namespace

long GkBSplineSurface::CreateSkinnedSurface(const GkContext& context, const GkTA<GkBSplineCurve*>& sections,
                                            int compatible, GkSurfParamType direction, double value,
                                            GkBSplineCurve* startTangent, GkBSplineCurve* endTangent,
                                            int alternative, const GkTA<double>* parameters,
                                            GkBSplineSurface** tangentSurfaces, GkBSplineSurface*& result,
                                            unsigned long degree)
{
    spx_Operation operation; // the systems its fits share are kept for it
    if (alternative && (!startTangent || !parameters)) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    unsigned long const count = sections.GetSize();
    if (count == 0 || count > 0x7fffffffUL) {
        GKSPXIF_REPORT(1007);
        return 1007;
    }
    long const m = (long)count - 1;
    // The section parameters are read at indices 0 to m.
    if (parameters && parameters->GetSize() < count) {
        GKSPXIF_REPORT(1007);
        return 1007;
    }
    if (startTangent && endTangent) {
        GkTA<GkBSplineCurve*> pair(0, nullptr, 0);
        pair.Add(startTangent);
        pair.Add(endTangent);
        if (GkBSplineCurve::SyncronizeKnotsOfCurves(pair, 1e-6, 0.0) != 1000) {
            long const status = GkBSplineCurve::SyncronizeKnotsOfCurves(pair, 1e-12, 0.0);
            if (status != 1000) {
                GKSPXIF_REPORT(status);
                return status;
            }
        }
    }

    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    curve* tangents[2] = {nullptr, nullptr};
    long status = 1000;
    if (startTangent)
        status = my_copy_to_workspace(startTangent, &workspace, tangents[0]);
    if (status == 1000 && endTangent)
        status = my_copy_to_workspace(endTangent, &workspace, tangents[1]);
    if (status != 1000)
        return status;
    curve** records = S_getcua((int)m, &workspace);
    if (!records) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    // The skinning proper only reads its sections: they are handed over as
    // they are. The alternative construction gets copies in the workspace.
    for (long i = 0; i <= m; ++i) {
        if (!alternative) {
            records[i] = my_record(sections[(unsigned long)i]);
            if (!records[i]) {
                GKSPXIF_REPORT(1006);
                return 1006;
            }
            continue;
        }
        status = my_copy_to_workspace(sections[(unsigned long)i], &workspace, records[i]);
        if (status != 1000)
            return status;
    }
    surface* tangentRecords[2] = {nullptr, nullptr};
    bool anyTangentSurface = false;
    for (int i = 0; tangentSurfaces && i < 2; ++i) {
        if (!tangentSurfaces[i])
            continue;
        tangentRecords[i] = my_create_spx_surface(*tangentSurfaces[i], &workspace);
        if (!tangentRecords[i])
            return 1001;
        anyTangentSurface = true;
    }
    bool const anyTangentCurve = startTangent || endTangent;
    if (anyTangentCurve && !parameters) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }

    short const skinDegree = (short)((degree >= (unsigned long)m + 1) ? (unsigned long)m : degree);
    double* params = nullptr;
    knotvector* knots = nullptr;
    if (parameters) {
        params = S_getr1d((int)m, &workspace);
        knots = S_getknt(skinDegree + (int)m + 1, &workspace);
        if (!params || !knots) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
        for (long i = 0; i <= m; ++i)
            params[i] = (*parameters)[(unsigned long)i];
        my_N_makeknts(params, m, skinDegree, knots);
    }
    short const directionCode = (direction == 1) ? 2 : 1;
    surface made;
    U_inisur(&made);
    my_skin_block skinBlock(context.GetMemPool(), &workspace);

    if (alternative) {
        short const nseg = (m < 8) ? 5 : 2;
        GkVector3d ders[2];
        status = startTangent->Evaluate(startTangent->GetNaturalInterval().GetMin(), 1, 0, ders);
        if (status != 1000) {
            GKSPXIF_REPORT(status);
            return status;
        }
        GkVector3d a, b, c;
        status = ders[1].MakeUnitOrthoVectors(nullptr, a, b, c);
        if (status != 1000) {
            GKSPXIF_REPORT(status);
            return status;
        }
        if (N_ascssk(records, (int)m, compatible ? 0 : 1, tangents[0], params, 1, my_pt(c), nseg, 2, skinDegree,
                     directionCode, &made, &workspace, &workspace) == 1) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
    } else {
        short const pair1[2] = {2, 2};
        short const pair2[2] = {4, 3};
        surface** surfaces = anyTangentSurface ? tangentRecords : nullptr;
        curve** curves = anyTangentCurve ? tangents : nullptr;
        // A skin held by cross-derivative curves is fitted to polynomial
        // curves alone: with a rational section or curve the skinning
        // refuses (it reads them all before it fails, or fails sooner), so
        // only the skin without the curves below can be made.
        bool refused = false;
        for (long i = 0; curves && i <= m + 2 && !refused; ++i) {
            curve const* c = i <= m ? records[i] : curves[i - m - 1];
            refused = c && c->polygon && c->polygon->points && c->polygon->last >= 0 &&
                      c->polygon->points[0].w != -DBL_MAX;
        }
        // Without tangents the skin is written straight into the block the
        // surface keeps: no net in the workspace to copy from afterwards.
        short s = 1;
        if (!refused) {
            s = N_ascsbc_into(records, (int)m, surfaces, compatible ? 1 : 0, pair1, pair2, curves, skinDegree,
                              value, directionCode, params, knots, my_skin_layout, &skinBlock, &made, &workspace,
                              &workspace);
            if (s == 1) {
                skinBlock.Release();
                U_inisur(&made);
                // With cross-derivative curves the knots are not read: the
                // same call would only fail again.
                if (!curves)
                    s = N_ascsbc_into(records, (int)m, surfaces, compatible ? 1 : 0, pair1, pair2, curves,
                                      skinDegree, value, directionCode, params, nullptr, my_skin_layout, &skinBlock,
                                      &made, &workspace, &workspace);
            }
        }
        if (s == 1) {
            if (surfaces)
                surfaces = nullptr;
            else
                curves = nullptr;
            // Left without cross derivatives of either kind (as a skin of
            // rational sections held by curves is), the skin is written
            // straight into the block as well.
            if (!surfaces && !curves)
                s = N_ascsbc_into(records, (int)m, nullptr, compatible ? 1 : 0, pair1, pair2, nullptr, skinDegree,
                                  value, directionCode, params, nullptr, my_skin_layout, &skinBlock, &made,
                                  &workspace, &workspace);
            else
                s = N_ascsbc(records, (int)m, surfaces, compatible ? 1 : 0, pair1, pair2, curves, skinDegree,
                             value, directionCode, params, nullptr, &made, &workspace, &workspace);
        }
        if (s == 1) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
    }
    GkBSplineSurface* skin = nullptr;
    if (skinBlock.block && made.net == reinterpret_cast<surface*>(skinBlock.block)->net) {
        // The record the skin was written into becomes the surface's, after
        // the checks a copy of it would have had.
        if (my_copy_nurb_surface(skinBlock.block, skinBlock.block) != 1000) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
        skin = new (context) GkBSplineSurface(static_cast<void*>(skinBlock.block), 0);
        skinBlock.block = nullptr;
    } else {
        status = my_adopt_spx_surface(context, &made, skin);
        if (status != 1000)
            return status;
    }
    GkValidityCheckType failed = 0;
    if (!skin->PassesValidityCheck(1, failed))
        GKSPXIF_REPORT(1007);
    result = skin;
    return 1000;
}

long GkBSplineSurface::InterpolatePoints(const GkContext& context, const GkTA<GkVector3d>& points, unsigned long nu,
                                         unsigned long nv, unsigned long degreeU, unsigned long degreeV,
                                         const GkTA<GkBSplineCurve*>* boundaries, const GkTA<double>* uParameters,
                                         const GkTA<double>* vParameters, GkInterpolationType type,
                                         GkBSplineSurface*& result)
{
    GKSPXIF_ASSERT(degreeU < nu && degreeV < nv);
    // A grid larger than the points given would be read past their end.
    if (nu == 0 || nv == 0 || nu > 0x7fffffffUL || nv > 0x7fffffffUL || points.GetSize() / nv < nu) {
        GKSPXIF_REPORT(1007);
        return 1007;
    }
    short const code = (type == 0) ? 1 : (type == 2) ? 3 : 2;
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    bool const bothParameters = uParameters && vParameters;
    // Interpolation at parameters given reads the points where they lie, row
    // after row as the library takes them, instead of from a copy in its own
    // grid. The copy's grid is refused only beyond the library's largest
    // block (or without memory): such grids are still copied, to be refused
    // as before.
    static_assert(sizeof(GkVector3d) == 3 * sizeof(double) && offsetof(GkVector3d, x) == 0 &&
                      offsetof(GkVector3d, y) == sizeof(double) && offsetof(GkVector3d, z) == 2 * sizeof(double),
                  "a point is its three coordinates");
    bool const inPlace = !boundaries && bothParameters && (double)nu * (double)nv * sizeof(point) <= 2147483648.0;
    point** grid = nullptr;
    if (!inPlace) {
        grid = S_getp2d((int)nu - 1, (int)nv - 1, &workspace);
        if (!grid) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
        for (unsigned long i = 0; i < nu; ++i)
            for (unsigned long j = 0; j < nv; ++j)
                grid[i][j] = my_pt(points[i * nv + j]);
    }

    double* u = nullptr;
    double* v = nullptr;
    if (boundaries || bothParameters) {
        u = S_getr1d((int)nu - 1, &workspace);
        v = S_getr1d((int)nv - 1, &workspace);
        if (!u || !v) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
        if (bothParameters) {
            GKSPXIF_ASSERT(uParameters->GetSize() == nu);
            GKSPXIF_ASSERT(vParameters->GetSize() == nv);
            // Short arrays would be read past their end.
            if (uParameters->GetSize() < nu || vParameters->GetSize() < nv) {
                GKSPXIF_REPORT(1007);
                return 1007;
            }
            for (unsigned long i = 0; i < nu; ++i)
                u[i] = (*uParameters)[i];
            for (unsigned long j = 0; j < nv; ++j)
                v[j] = (*vParameters)[j];
        } else if (N_fitspa(grid, (int)nu - 1, (int)nv - 1, 1, code, u, v) == 1) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
    }
    surface made;
    U_inisur(&made);
    // Interpolation in place writes the surface straight into the block the
    // surface keeps, as skinning does: no net in the workspace to copy from.
    my_skin_block fitBlock(context.GetMemPool(), &workspace);
    short s;
    if (boundaries) {
        if (boundaries->GetSize() != 4) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
        curve* c[4];
        for (unsigned long i = 0; i < 4; ++i) {
            if ((*boundaries)[i] && (*boundaries)[i]->IsRational()) {
                GKSPXIF_REPORT(1001);
                return 1001;
            }
            long const status = my_copy_to_workspace((*boundaries)[i], &workspace, c[i]);
            if (status != 1000)
                return status;
        }
        curve* pair1[2] = {c[0], c[1]};
        curve* pair2[2] = {c[2], c[3]};
        if (N_toocco(pair1, 1, &workspace) == 1 || N_toocco(pair2, 1, &workspace) == 1) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
        s = N_fitsib(grid, (int)nu - 1, (int)nv - 1, pair1, pair2, u, v, &made, &workspace);
    } else if (inPlace) {
        s = N_fitsit_block_into(&points.GetDataArray()->x, (int)nu - 1, (int)nv - 1, u, v, (short)degreeU,
                                (short)degreeV, my_skin_layout, &fitBlock, &made, &workspace);
    } else if (bothParameters) {
        s = N_fitsit(grid, (int)nu - 1, (int)nv - 1, u, v, 0, 0, (short)degreeU, (short)degreeV, 0, 0, 1, &made,
                     &workspace);
    } else if (degreeU == 3 && degreeV == 3) {
        s = N_fitslb(grid, (int)nu - 1, (int)nv - 1, 2, &made, &workspace);
    } else {
        s = N_fitgsi(grid, (int)nu - 1, (int)nv - 1, (short)degreeU, (short)degreeV, code, &made, &workspace);
    }
    return my_surface_of_fit(context, s, made, fitBlock, my_nurb_surface_copyable, result, nullptr);
}

// InterpolatePoints(context, grid, nu, nv, degreeU, degreeV, nullptr, &u, &v,
// type, result) over a grid read in place, on the grid laid out by its
// columns as N_fitsit_rows_into takes it: the same checks, answers and
// surface to the bit. The rows are solved in place.
long gkbsurf_InterpolateGridRows(const GkContext& context, double* rows, unsigned long nu, unsigned long nv,
                                 unsigned long degreeU, unsigned long degreeV, const GkTA<double>& uParameters,
                                 const GkTA<double>& vParameters, GkBSplineSurface*& result, bool* fitNet,
                                 bool pointsFinite)
{
    if (fitNet)
        *fitNet = false;
    GKSPXIF_ASSERT(degreeU < nu && degreeV < nv);
    // A grid InterpolatePoints would copy rather than read in place is not
    // taken here.
    if (nu == 0 || nv == 0 || nu > 0x7fffffffUL || nv > 0x7fffffffUL ||
        (double)nu * (double)nv * sizeof(point) > 2147483648.0) {
        GKSPXIF_REPORT(1007);
        return 1007;
    }
    GKSPXIF_ASSERT(uParameters.GetSize() == nu);
    GKSPXIF_ASSERT(vParameters.GetSize() == nv);
    if (uParameters.GetSize() < nu || vParameters.GetSize() < nv) {
        GKSPXIF_REPORT(1007);
        return 1007;
    }
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    // The parameters are read where they lie: the fit takes its own copy.
    surface made;
    U_inisur(&made);
    my_skin_block fitBlock(context.GetMemPool(), &workspace);
    short const s = (pointsFinite ? N_fitsit_finite_rows_into : N_fitsit_rows_into)(
        rows, (int)nu - 1, (int)nv - 1, uParameters.GetDataArray(), vParameters.GetDataArray(), (short)degreeU,
        (short)degreeV, my_skin_layout, &fitBlock, &made, &workspace);
    // The fit wrote every point of the record's net, of the sizes it laid
    // out, with the weight of a non-rational point: the copy's checks of
    // the weights would pass them.
    return my_surface_of_fit(context, s, made, fitBlock, my_nurb_surface_copyable_unweighted, result, fitNet);
}

long GkBSplineSurface::CreateNSidedPatch(const GkContext& context, const GkTA<GkBSplineCurve*>& boundaries,
                                         const GkTA<GkBSplineCurve*>& cross, double value, GkTA<GkSurface*>& result)
{
    unsigned long const count = boundaries.GetSize();
    if (count == 0 || count > kMaxFamily) {
        GKSPXIF_REPORT(1007);
        return 1007;
    }
    stacks first, second;
    GkSpxStackHandler firstBracket(&first);
    GkSpxStackHandler secondBracket(&second);
    int const n = (int)count - 1;
    curve** boundaryArray = S_getcua(n, &first);
    curve** crossArray = S_getcua(n, &first);
    if (!boundaryArray || !crossArray) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    for (unsigned long i = 0; i < count; ++i) {
        boundaryArray[i] = my_record(boundaries[i]);
        if (!boundaryArray[i]) {
            GKSPXIF_REPORT(1006);
            return 1006;
        }
        crossArray[i] = (i < cross.GetSize()) ? my_record(cross[i]) : nullptr;
    }
    surface* patches = nullptr;
    if (N_ascnpi(boundaryArray, crossArray, n, value, nullptr, nullptr, 0, &patches, &first, &second) == 1 ||
        !patches) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    unsigned long const before = result.GetSize();
    for (unsigned long i = 0; i < count; ++i) {
        GkBSplineSurface* patch = nullptr;
        long const status = my_adopt_spx_surface(context, &patches[i], patch);
        if (status != 1000) {
            // Nothing half made is handed out.
            while (result.GetSize() > before) {
                delete result[result.GetSize() - 1];
                result.RemoveLast();
            }
            return status;
        }
        result.Add(patch);
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Corner blends

namespace {

// Deletes a field made from vectors; the field frees the parameter line and
// ruled surface made for it.
void my_delete_made_field(GkTangentField* field)
{
    delete field;
}

// The working copies of a corner: curves and surfaces made here, deleted on
// every way out.
struct my_corner_work {
    std::vector<GkCurve*> curves;
    std::vector<GkSurface*> surfaces;
    std::vector<GkTangentField*> madeFields;
    // Later objects may lean on earlier ones: deleted newest first.
    ~my_corner_work()
    {
        for (size_t i = madeFields.size(); i-- > 0;)
            my_delete_made_field(madeFields[i]);
        for (size_t i = curves.size(); i-- > 0;)
            delete curves[i];
        for (size_t i = surfaces.size(); i-- > 0;)
            delete surfaces[i];
    }
    GkTangentField* KeepMade(GkTangentField* field)
    {
        if (field)
            madeFields.push_back(field);
        return field;
    }
    template <class T>
    T* Keep(T* curve)
    {
        if (curve)
            curves.push_back(curve);
        return curve;
    }
    GkSurface* KeepSurface(GkSurface* surface)
    {
        if (surface)
            surfaces.push_back(surface);
        return surface;
    }
};

// A copy of a curve kept in the work, or null when it is no B-spline curve.
GkBSplineCurve* my_bspline_copy(const GkContext& context, const GkCurve* curve, my_corner_work& work)
{
    if (!curve || !curve->IsKindOf(14033))
        return nullptr;
    return work.Keep(new (context) GkBSplineCurve(*static_cast<const GkBSplineCurve*>(curve)));
}

// One side of a patch: its curve, parameter-space curve and surface.
struct my_patch_side {
    GkBSplineCurve* curve = nullptr;
    GkBSplineCurve* uvCurve = nullptr;
    GkSurface* surface = nullptr;
};

// Copies a tangent field's parameter-space curve (cut to its second half for
// half 2, its first half for half 1) and base surface into the side.
long my_side_from_field(const GkContext& context, const GkTangentField& field, int half, my_corner_work& work,
                        my_patch_side& side)
{
    side.uvCurve = my_bspline_copy(context, field.GetUVCurve(), work);
    if (!side.uvCurve)
        return 1006;
    if (half) {
        GkExtent1d const natural = side.uvCurve->GetNaturalInterval();
        GkExtent1d interval = half == 2 ? GkExtent1d(natural.Evaluate(0.5), natural.GetMax())
                                        : GkExtent1d(natural.GetMin(), natural.Evaluate(0.5));
        long const status = side.uvCurve->Trim(interval);
        if (status != 1000)
            return status;
    }
    GkSurface* base = field.GetBaseSurface();
    if (!base)
        return 1006;
    GkSurface* copy = nullptr;
    long status = base->Copy(context, copy);
    work.KeepSurface(copy);
    if (status != 1000)
        return status;
    if (!copy)
        return 1006;
    // The field's parameter line (0, t) reads u across its ruled surface,
    // which runs along the side in u: exchanged, the line lies on the side.
    status = copy->SwapUV();
    if (status != 1000)
        return status;
    side.surface = copy;
    return 1000;
}

long my_call_corner_builder(const GkContext& context, const GkTA<GkCurve*>& curves, const GkTA<GkOrTy>& orientations,
                            const GkTA<GkBSplineCurve*>& uvCurves, const GkTA<GkSurface*>& surfaces,
                            double distanceTolerance, double angleTolerance, GkTA<GkSurface*>& result)
{
    // The pieces of a split side are of no use to this caller.
    GkTA<GkBSplineCurve*> split(context);
    GkObjsDelete<GkBSplineCurve*> splitGuard(&split);
    unsigned long splitKind = 9999;
    return GkBlendSurface::CreateCornerBlend(context, curves, orientations, uvCurves, surfaces, distanceTolerance,
                                             angleTolerance, 1, 0, nullptr, result, split, splitKind);
}

} // namespace

long GkBSplineSurface::CreateCornerBlend(const GkContext& context, const GkTA<GkCurve*>& curves,
                                         const GkTA<GkOrTy>& orientations, const GkTA<GkBSplineCurve*>& uvCurves,
                                         const GkTA<GkSurface*>& surfaces, double distanceTolerance,
                                         double angleTolerance, GkTA<GkSurface*>& result)
{
    result.RemoveAll();
    unsigned long const n = curves.GetSize();
    if (n < 3 || orientations.GetSize() != n || uvCurves.GetSize() != n || surfaces.GetSize() != n) {
        GKBSURF_REPORT(1007);
        return 1007;
    }
    long status = 1000;
    if (n <= 4) {
        status = my_call_corner_builder(context, curves, orientations, uvCurves, surfaces, distanceTolerance,
                                        angleTolerance, result);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
        return 1000;
    }
#define MY_CORNER_FAIL(code)    \
    do {                        \
        long const s_ = (code); \
        GKBSURF_REPORT(s_);     \
        return s_;              \
    } while (0)

    my_corner_work work;
    // Copies of the sides and their parameter-space curves, head to tail.
    std::vector<GkBSplineCurve*> C(n, nullptr), uvC(n, nullptr);
    for (unsigned long i = 0; i < n; ++i) {
        C[i] = my_bspline_copy(context, curves[i], work);
        if (!C[i])
            MY_CORNER_FAIL(1006);
        if (uvCurves[i])
            uvC[i] = work.Keep(new (context) GkBSplineCurve(*uvCurves[i]));
        if (orientations[i] == 2) {
            GkExtent1d reversed;
            status = C[i]->ReverseParameterization(C[i]->GetNaturalInterval(), reversed);
            if (status == 1000 && uvC[i])
                status = uvC[i]->ReverseParameterization(uvC[i]->GetNaturalInterval(), reversed);
            if (status != 1000)
                MY_CORNER_FAIL(status);
        }
    }

    // A tangent field along each side, leaving its start against the previous
    // side and arriving along the next one.
    std::vector<GkTangentField*> T(n, nullptr);
    for (unsigned long i = 0; i < n; ++i) {
        GkBSplineCurve const& previous = *C[(i + n - 1) % n];
        GkBSplineCurve const& next = *C[(i + 1) % n];
        GkVector3d P[2], Q, Pn[2], Qn;
        status = previous.Evaluate(previous.GetNaturalInterval().GetMax(), 1, 1, P);
        if (status == 1000)
            status = C[i]->EvaluatePoint(C[i]->GetNaturalInterval().GetMin(), Q);
        if (status != 1000)
            MY_CORNER_FAIL(status);
        if (P[0].DistanceBetween(Q) > distanceTolerance)
            MY_CORNER_FAIL(1001);
        status = next.Evaluate(next.GetNaturalInterval().GetMin(), 1, 1, Pn);
        if (status == 1000)
            status = C[i]->EvaluatePoint(C[i]->GetNaturalInterval().GetMax(), Qn);
        if (status != 1000)
            MY_CORNER_FAIL(status);
        if (Pn[0].DistanceBetween(Qn) > distanceTolerance)
            MY_CORNER_FAIL(1001);
        GkVector3d start = -P[1], end = Pn[1];
        if (uvC[i] && surfaces[i]) {
            T[i] = work.Keep(new (context) GkTangentField(*uvC[i], *surfaces[i], 1, start, end, nullptr));
            if (!T[i])
                MY_CORNER_FAIL(1006);
        } else {
            GkTangentField* field = nullptr;
            status = GkTangentField::CreateFromVectors(context, *C[i], start, end, field);
            work.KeepMade(field);
            if (status != 1000)
                MY_CORNER_FAIL(status);
            if (!field)
                MY_CORNER_FAIL(1006);
            T[i] = field;
        }
    }

    // Side midpoints, inward vectors and the centre.
    std::vector<GkVector3d> M(n), H(n);
    GkVector3d centre(0, 0, 0);
    for (unsigned long k = 0; k < n; ++k) {
        GkVector3d direction;
        status = T[k]->EvaluatePoint(T[k]->GetNaturalInterval().Evaluate(0.5), direction);
        if (status == 1000)
            status = direction.Unitize();
        if (status == 1000)
            status = C[k]->EvaluatePoint(C[k]->GetNaturalInterval().Evaluate(0.5), M[k]);
        if (status != 1000)
            MY_CORNER_FAIL(status);
        GkBSplineCurve const& before = *C[(k + n - 1) % n];
        GkBSplineCurve const& after = *C[(k + 1) % n];
        double const reach = 0.25 * (before.ApproximateLength(before.GetNaturalInterval(), 10) +
                                     after.ApproximateLength(after.GetNaturalInterval(), 10));
        H[k] = direction * reach;
        centre = centre + M[k] + H[k];
    }
    centre = centre / (double)n;

    GkVector3d normal(0, 0, 0);
    for (unsigned long k = 0; k < n; ++k) {
        GkVector3d cross = (M[k] - centre) * (M[(k + 1) % n] - centre);
        if (cross.LengthSquared() > 1e-24 && cross.Unitize() == 1000)
            normal = normal + cross;
    }
    status = normal.Unitize();
    if (status != 1000)
        MY_CORNER_FAIL(status);

    // Spokes from the centre to each midpoint.
    std::vector<GkBSplineCurve*> S(n, nullptr);
    for (unsigned long m = 0; m < n; ++m) {
        GkVector3d W;
        gkgu_VectorProjectToPlane(M[m] - centre, centre, normal, W);
        GkBSplineCurve* spoke = nullptr;
        status = GkBSplineCurve::CreateFairBlendCurve(context, 1.0, centre, M[m], W, -H[m], nullptr, 0, spoke);
        work.Keep(spoke);
        if (status != 1000)
            MY_CORNER_FAIL(status);
        if (!spoke)
            MY_CORNER_FAIL(1006);
        S[m] = spoke;
    }

    // One four-sided patch per side: half of side i, half of side j, the spoke
    // of j back to the centre and the spoke of i out again.
    for (unsigned long i = 0; i < n; ++i) {
        unsigned long const j = (i + 1) % n;
        my_corner_work patchWork;
        my_patch_side side[4];
        GkExtent1d const Ii = C[i]->GetNaturalInterval(), Ij = C[j]->GetNaturalInterval();
        GkExtent1d secondHalf(Ii.Evaluate(0.5), Ii.GetMax()), firstHalf(Ij.GetMin(), Ij.Evaluate(0.5));

        side[0].curve = patchWork.Keep(new (context) GkBSplineCurve(*C[i]));
        GkExtent1d trimA = secondHalf;
        status = side[0].curve->Trim(trimA);
        if (status == 1000)
            status = my_side_from_field(context, *T[i], 2, patchWork, side[0]);
        if (status != 1000)
            MY_CORNER_FAIL(status);

        side[1].curve = patchWork.Keep(new (context) GkBSplineCurve(*C[j]));
        GkExtent1d trimB = firstHalf;
        status = side[1].curve->Trim(trimB);
        if (status == 1000)
            status = my_side_from_field(context, *T[j], 1, patchWork, side[1]);
        if (status != 1000)
            MY_CORNER_FAIL(status);

        GkVector3d endB[2], startA[2];
        status = side[1].curve->Evaluate(side[1].curve->GetNaturalInterval().GetMax(), 1, 1, endB);
        if (status == 1000)
            status = side[0].curve->Evaluate(side[0].curve->GetNaturalInterval().GetMin(), 1, 1, startA);
        if (status != 1000)
            MY_CORNER_FAIL(status);

        side[2].curve = patchWork.Keep(new (context) GkBSplineCurve(*S[j]));
        GkExtent1d reversed;
        status = side[2].curve->ReverseParameterization(side[2].curve->GetNaturalInterval(), reversed);
        if (status != 1000)
            MY_CORNER_FAIL(status);
        GkVector3d t = endB[1], tp;
        gkgu_VectorProjectToPlane(t, centre, normal, tp);
        GkTangentField* fieldC = nullptr;
        status = GkTangentField::CreateFromVectors(context, *side[2].curve, t, tp, fieldC);
        patchWork.KeepMade(fieldC);
        if (status == 1000 && !fieldC)
            status = 1006;
        if (status == 1000)
            status = my_side_from_field(context, *fieldC, 0, patchWork, side[2]);
        if (status != 1000)
            MY_CORNER_FAIL(status);

        side[3].curve = patchWork.Keep(new (context) GkBSplineCurve(*S[i]));
        GkVector3d s = startA[1], sp;
        gkgu_VectorProjectToPlane(s, centre, normal, sp);
        GkTangentField* fieldD = nullptr;
        status = GkTangentField::CreateFromVectors(context, *side[3].curve, sp, s, fieldD);
        patchWork.KeepMade(fieldD);
        if (status == 1000 && !fieldD)
            status = 1006;
        if (status == 1000)
            status = my_side_from_field(context, *fieldD, 0, patchWork, side[3]);
        if (status != 1000)
            MY_CORNER_FAIL(status);

        GkTA<GkCurve*> patchCurves(context);
        GkTA<GkOrTy> patchOrientations(context);
        GkTA<GkBSplineCurve*> patchUV(context);
        GkTA<GkSurface*> patchSurfaces(context);
        for (int k = 0; k < 4; ++k) {
            patchCurves.Add(side[k].curve);
            patchOrientations.Add(1);
            patchUV.Add(side[k].uvCurve);
            patchSurfaces.Add(side[k].surface);
        }
        GkTA<GkSurface*> patch(context);
        status = my_call_corner_builder(context, patchCurves, patchOrientations, patchUV, patchSurfaces,
                                        distanceTolerance, angleTolerance, patch);
        if (status != 1000) {
            for (unsigned long k = 0; k < patch.GetSize(); ++k)
                delete patch[k];
            MY_CORNER_FAIL(status);
        }
        for (unsigned long k = 0; k < patch.GetSize(); ++k)
            result.Add(patch[k]);
    }
#undef MY_CORNER_FAIL
    return 1000;
}

// ---------------------------------------------------------------------------
// Joining at a point

long GkBSplineSurface::JoinAtPoint(const GkContext& context, const GkVector3d& point, const GkBSplineSurface& other,
                                   double tolerance, GkBSplineSurface*& result) const
{
    result = nullptr;
    GkSurfaceIsoBoundary own, theirs;
    if (!own.IsPointOnSurfaceSide(*this, point, tolerance) || !theirs.IsPointOnSurfaceSide(other, point, tolerance))
        return 1000;
    if (!own.AreMatchingBoundaries(context, tolerance, *this, theirs, other))
        return 1000;
    GkBSplineSurface* first = new (context) GkBSplineSurface(*this);
    GkBSplineSurface* second = new (context) GkBSplineSurface(other);
    if (!first || !second) {
        delete first;
        delete second;
        GKBSURF_REPORT(1006);
        return 1006;
    }
    long const status = first->JoinWith((GkSurfParamType)own.m_eParamType, own.m_bAtMinimum, second,
                                        (GkSurfParamType)theirs.m_eParamType, theirs.m_bAtMinimum, tolerance);
    delete second;
    if (status != 1000) {
        delete first;
        GKBSURF_REPORT(status);
        return status;
    }
    result = first;
    return 1000;
}
