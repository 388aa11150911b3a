// B-spline surface edits: cutting, re-orienting, re-parameterising and moving
// a surface, its knot and degree operations, and its text file, dump and
// validity check.

#include "GkBSplineSurface.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkBSplineSurfaceSpxIf.h"
#include "GkContext.h"
#include "GkObjDelete.h"
#include "GkSurfaceReport.h"
#include "gkos_error.h"
#include "gkos_math.h"
#include "gkos_memory.h"
#include "my_nurbs.h"
#include "my_nurbs_crv.h"
#include "my_nurbs_kernels.h"
#include "my_nurbs_srf.h"
#include "my_nurbs_srf_checked.h"
#include "my_nurbs_uncleared.h"

#include "spx.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Operations that run through the outside library report under its
// adapter's name, as every other library-side surface operation does.
#define GKBSURF_SPX_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkBSplineSurfaceSpxIf", (unsigned long)__LINE__, (char const*)0)

namespace {

// Gives the library's view of a record held as an untyped pointer. The cast checks nothing, so the
// pointer must really lead to a qd_surface; a null passes through and stays null.
qd_surface* my_rec(void* record)
{
    return static_cast<qd_surface*>(record);
}

char const* const kQuadrelText = "ERROR returned from Quadrel Nurbs\n";

// qd_N_surtra with the matrix held here rather than read through its rows
// at every point: each point moves as qd_A_tracpt moves it, on the same
// entries. The matrix is the caller's own, apart from the net,
// so nothing the loop writes can change it.
void my_transform_net(qd_surface* surface, double const (&M)[4][4])
{
    // Leaves quietly when there is nothing to move, and the caller is not told. Transform
    // therefore makes sure of the net before it calls here.
    if (!surface || qd_U_issurn(surface) || !surface->net->rows)
        return;
    qd_cnet* const net = surface->net;
    // last_u and last_v are the highest indices, not counts, so both loops run up to and including
    // them: a net with last_u 3 and last_v 1 has 4 rows of 2 points, and 8 points are moved.
    for (int i = 0; i <= net->last_u; ++i) {
        qd_cpoint* const row = net->rows[i];
        for (int j = 0; j <= net->last_v; ++j) {
            my_kernels::TransformPoint(row[j], M);
        }
    }
}

// The library numbers the directions 1 for u and 2 for v. Anything other than GK_SURF_PARAM_U
// counts as v.
short my_direction_code(GkSurfParamType direction)
{
    return direction == GK_SURF_PARAM_U ? 1 : 2;
}

// Copies the knots and control points of a result of the same sizes into
// the record itself, so that a record laid out by its owner (a pool block,
// or somebody else's borrowed record) keeps its storage. 1 when the sizes
// differ.
int my_overwrite_same_sizes(qd_surface* target, surface const* source)
{
    // All sizes and both degrees are compared before the first write, so a mismatch returns 1 with
    // the target untouched and never half copied. The inner pointers are tested first because the
    // size comparisons read through them.
    if (!target || !source || !target->net || !source->net || !target->knotvector_u || !target->knotvector_v ||
        !source->knotvector_u || !source->knotvector_v || target->net->last_u != source->net->last_u ||
        target->net->last_v != source->net->last_v || target->knotvector_u->last != source->knotvector_u->last ||
        target->knotvector_v->last != source->knotvector_v->last || target->degree_u != source->degree_u ||
        target->degree_v != source->degree_v)
        return 1;
    for (int i = 0; i <= target->knotvector_u->last; ++i)
        target->knotvector_u->knots[i] = source->knotvector_u->knots[i];
    for (int i = 0; i <= target->knotvector_v->last; ++i)
        target->knotvector_v->knots[i] = source->knotvector_v->knots[i];
    for (int i = 0; i <= target->net->last_u; ++i)
        for (int j = 0; j <= target->net->last_v; ++j)
            target->net->rows[i][j] = source->net->rows[i][j];
    return 0;
}

// Lets SplitAt hold its finished first half while the second is built, so that half is deleted if
// the method is left before it is handed over.
struct GkSurfaceDrop {
    void operator()(GkSurface* surface) const { delete surface; }
};

// Closes the file on every early return. The result of fclose is dropped here, which is why
// WriteToFile releases its file and closes it by hand on the path that reports success.
struct GkFileCloser {
    void operator()(FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
typedef std::unique_ptr<FILE, GkFileCloser> GkFileHolder;

} // namespace

// ---- parameter-space edits and transforms ---------------------------------------------

long gkbsurf_CutIsoRecord(const GkBSplineSurface& surface, const GkContext& context, long direction, double value,
                          const GkExtent2d* domain, qd_curve*& record, bool shapeChecked)
{
    // Cuts the curve of constant direction parameter out of the surface. With record null, one is
    // allocated from the context's pool and belongs to the caller even when the cut is refused; a
    // record passed in is filled in place, so it must already have the sizes of the cut. 1000
    // means success, here and in the other methods that return a status.
    long const net = surface.EnsureNet();
    surface.AssertValid();
    if (net != 1000) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    GkExtent2d const range = domain ? *domain : surface.GetNaturalUVDomain();
    double const lo = direction == GK_SURF_PARAM_U ? range.GetMin().x : range.GetMin().y;
    double const hi = direction == GK_SURF_PARAM_U ? range.GetMax().x : range.GetMax().y;
    // Written as a negated test so that a NaN fails it; a NaN also fails both distance tests below
    // and ends in 1001. A value just outside is pulled onto the end it misses: on a range of 0 to
    // 1, 1.0000005 becomes 1, while 1.001 is refused.
    if (!(value >= lo && value <= hi)) {
        if (gkos_Fabs(value - lo) <= 1e-6)
            value = lo;
        else if (gkos_Fabs(value - hi) <= 1e-6)
            value = hi;
        else {
            GKBSURF_REPORT(1001);
            return 1001;
        }
    }
    qd_surface const* s = static_cast<qd_surface const*>(surface.GetQdNurbPointer());
    // The constant parameter is u for direction 0: the curve runs in v.
    int const runsInV = direction == GK_SURF_PARAM_U;
    // A record made here is sized to the cut, which writes every one of its
    // knots and points: it is not cleared first.
    bool made = false;
    if (!record) {
        // The cut takes its size from the direction it runs in: for a constant u these are the
        // last point index, the degree and the last knot index of v.
        int const n = runsInV ? s->net->last_v : s->net->last_u;
        short const degree = runsInV ? s->degree_v : s->degree_u;
        int const m = runsInV ? s->knotvector_v->last : s->knotvector_u->last;
        record = my_allocate_nurb_curve_uncleared(n, degree, m, context.GetMemPool());
        if (!record) {
            GKBSURF_REPORT(1006);
            return 1006;
        }
        made = true;
    }
    // A refused cut leaves the record unfilled: no curve is made of it. One
    // made here is left cleared, as a record kept for later cuts reads.
    short const direction_code = runsInV ? 2 : 1;
    if ((shapeChecked ? my_N_tooscx_shape_checked(s, value, direction_code, record)
                      : my_N_tooscx(s, value, direction_code, record)) == 1) {
        // Only a record allocated here is cleared. One that the caller brought in is left as the
        // refused cut left it.
        if (made) {
            std::memset(record->knotvector->knots, 0, ((size_t)record->knotvector->last + 1) * sizeof(double));
            std::memset(static_cast<void*>(record->polygon->points), 0,
                        ((size_t)record->polygon->last + 1) * sizeof(qd_cpoint));
        }
        GKBSURF_REPORT_TEXT(1003, kQuadrelText);
        return 1003;
    }
    return 1000;
}

long GkBSplineSurface::CreateIsoParametricCurve(const GkContext& context, GkSurfParamType direction, double value,
                                                double, GkBSplineCurve*& curve, const GkExtent2d* domain) const
{
    // The unnamed double is not used. The work is done by gkbsurf_CreateIsoCurve, with the cut's
    // shape check switched off.
    return gkbsurf_CreateIsoCurve(*this, context, direction, value, domain, false, curve);
}

long gkbsurf_CreateIsoCurve(const GkBSplineSurface& surface, const GkContext& context, long direction, double value,
                            const GkExtent2d* domain, bool shapeChecked, GkBSplineCurve*& curve)
{
    curve = nullptr;
    qd_curve* record = nullptr;
    long const status = gkbsurf_CutIsoRecord(surface, context, direction, value, domain, record, shapeChecked);
    // The guard is set before the status is looked at, because a refused cut can still hand back a
    // record that it allocated. It returns the record to the pool on every exit until the curve
    // has taken it over.
    GkMemDelete guard(record, context.GetMemPool());
    if (status != 1000)
        return status;
    GkBSplineCurve* made = new (context) GkBSplineCurve(record, 3, 0);
    if (!made) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    // From here the curve owns the record. Without this call the guard would free it on return,
    // under a curve that still uses it.
    guard.Clear();
    curve = made;
    return 1000;
}

long GkBSplineSurface::SplitAt(const GkContext& context, double value, GkSurfParamType direction, GkSurface*& first,
                               GkSurface*& second)
{
    // Splits into two new surfaces and leaves this one as it is. Both outputs start null and are
    // set together at the very end, so a failure never hands out a single half.
    first = nullptr;
    second = nullptr;
    long const net = EnsureNet();
    AssertValid();
    if (net != 1000) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    // The tolerance grows with the size of the value: it is 1.5e-10 at 0.5 and about 1e-8 at 100.
    // A value within it of an existing knot is replaced by that knot, so the split does not leave
    // a tiny span beside it.
    double const tol = 1e-10 * (gkos_Fabs(value) + 1.0);
    GkTA<double> knots(0, nullptr, 0);
    GetKnots(direction, knots, nullptr);
    double snapped = value;
    // The loop does not stop at the first match, so if several knots lie within the tolerance the
    // last of them is taken.
    for (unsigned long i = 0; i < knots.GetSize(); ++i)
        if (gkos_Fabs(knots[i] - value) < tol)
            snapped = knots[i];
    qd_surface* left = nullptr;
    qd_surface* right = nullptr;
    if (my_N_toossp(my_rec(m_pRecord), snapped, my_direction_code(direction), &left, &right,
                    context.GetMemPool()) == 1)
        GKBSURF_REPORT_TEXT(1003, kQuadrelText);
    // Success is judged by the two halves and not by the library's return code alone. If just one
    // of them came back, it is returned to the pool before the call is refused.
    if (!left || !right) {
        if (left)
            gkos_Free(left, context.GetMemPool());
        if (right)
            gkos_Free(right, context.GetMemPool());
        GKBSURF_REPORT(1001);
        return 1001;
    }
    // Each half is adopted as it is: a single block of the context's pool.
    GkMemDelete rightGuard(right, context.GetMemPool());
    GkBSplineSurface* low = nullptr;
    {
        GkMemDelete leftGuard(left, context.GetMemPool());
        low = new (context) GkBSplineSurface(static_cast<void*>(left), 0);
        leftGuard.Clear();
    }
    std::unique_ptr<GkSurface, GkSurfaceDrop> lowHolder(low);
    GkBSplineSurface* high = new (context) GkBSplineSurface(static_cast<void*>(right), 0);
    rightGuard.Clear();
    first = lowHolder.release();
    second = high;
    return 1000;
}

long GkBSplineSurface::STEPInversion(const GkExtent2d& domain, const GkVector3d& point, double tolerance,
                                     GkVector2d& uv, GkLocationType& location) const
{
    // Location 4 means neither on a seam nor at a singular point. It becomes 1 on the u seam, 2 on
    // the v seam, 3 on both and 0 at a singular point.
    location = 4;
    GkSolution room[16];
    GkSolutionArray solutions(16, room);
    long const status = GlobalPointSolve(domain, 0, point, tolerance, nullptr, 1, solutions);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    // Finding no solution gives 1001 without a report, and uv is left unchanged; a solve that
    // itself fails is reported with its own status.
    if (solutions.GetSize() == 0)
        return 1001;
    // The first solution is the one returned, even when there are several.
    uv = GkVector2d(solutions[0].m_sStart[0], solutions[0].m_sStart[1]);
    // A single solution is returned with location still 4, even if it lies on an edge. The seam
    // and singularity tests are made only when the point has more than one solution.
    if (solutions.GetSize() == 1)
        return 1000;
    if (IsClosed(domain, GK_SURF_PARAM_U, nullptr) &&
        (gkos_Fabs(uv.x - domain.GetMin().x) < 1e-12 || gkos_Fabs(uv.x - domain.GetMax().x) < 1e-12))
        location = 1;
    // The v test builds on the u test. Location is still 4 if u found no seam, which gives 2; if u
    // has already set it to 1, the point lies on both seams and gets 3.
    if (IsClosed(domain, GK_SURF_PARAM_V, nullptr) &&
        (gkos_Fabs(uv.y - domain.GetMin().y) < 1e-12 || gkos_Fabs(uv.y - domain.GetMax().y) < 1e-12))
        location = location == 4 ? 2 : 3;
    GkSurfParamType singular = GK_SURF_PARAM_U;
    // Tested last so that it overrides any seam answer: a point that is both singular and on a
    // seam gives 0.
    if (IsSingularity(uv, singular))
        location = 0;
    return 1000;
}

long GkBSplineSurface::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    long const net = EnsureNet();
    AssertValid();
    if (net != 1000) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    GkVector3d const X = placement.GetXAxis();
    GkVector3d const Y = placement.GetYAxis();
    GkVector3d const Z = placement.GetZAxis();
    GkVector3d const O = placement.GetOrigin();
    // Without a scale the factors are 1, and the placement alone moves the surface.
    GkVector3d const s = scale ? *scale : GkVector3d(1.0, 1.0, 1.0);
    qd_stacks stacks;
    GkStackHandler bracket(&stacks, GetMemPool());
    // The matrix is still taken from the stacks: where they cannot hold it
    // the call is refused, as it always was, though its rows are read here.
    rmatrix matrix;
    qd_M_inirma(&matrix);
    if (qd_M_getrma(&matrix, 3, 3, 0, 0, &stacks) != 0) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    // The columns are the placement's axes, each multiplied by its own scale factor, followed by
    // the origin. Scaling therefore acts along the local axes before the placement is applied: the
    // point (1, 0, 0) goes to s.x * X + O, and the point (0, 0, 0) goes to O.
    double const rows[4][4] = {{s.x * X.x, s.y * Y.x, s.z * Z.x, O.x},
                               {s.x * X.y, s.y * Y.y, s.z * Z.y, O.y},
                               {s.x * X.z, s.y * Y.z, s.z * Z.z, O.z},
                               {0.0, 0.0, 0.0, 1.0}};
    // The notices enclose the change and are sent only after everything that can refuse the call,
    // so listeners never hear of an edit that did not take place.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    my_transform_net(my_rec(m_pRecord), rows);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkBSplineSurface::CreateMirrorSurface(const GkContext& context, const GkAxis2Placement& placement,
                                           GkSurface*& mirror) const
{
    // Mirrors a copy and leaves this surface unchanged, so no edit notices are sent. On success
    // the caller owns the new surface; on failure mirror is null.
    mirror = nullptr;
    if (EnsureNet() != 1000) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    qd_stacks stacks;
    GkStackHandler bracket(&stacks, context.GetMemPool());
    rmatrix matrix;
    qd_M_inirma(&matrix);
    if (qd_M_getrma(&matrix, 3, 3, 0, 0, &stacks) != 0) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    placement.GetMirrorMatrix(matrix.rows);
    GkBSplineSurface* copy = new (context) GkBSplineSurface(*this);
    // A copy can exist without a record, so both are tested. The delete also serves the case where
    // no copy was made, since deleting a null pointer does nothing.
    if (!copy || !copy->m_pRecord) {
        delete copy;
        GKBSURF_REPORT(1006);
        return 1006;
    }
    qd_N_surtra(my_rec(copy->m_pRecord), &matrix);
    mirror = copy;
    return 1000;
}

long GkBSplineSurface::SwapUV()
{
    // The round trip below, written at once where it only turns the net.
    if (gkbsurf_SwapUVWritten(*this))
        return 1000;
    // The general route reads the surface out in canonical form, transposes points and weights,
    // and writes it back with the degrees, multiplicities and knots of u and v exchanged. The
    // surface is changed only by SetCanonical at the end, so a failure to read it leaves it as it
    // was.
    unsigned long uDegree = 0, vDegree = 0;
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkBSplineSurfaceForm form = m_eForm;
    GkTA<unsigned long> uMult(0, nullptr, 0), vMult(0, nullptr, 0);
    GkTA<double> uKnots(0, nullptr, 0), vKnots(0, nullptr, 0), weights(0, nullptr, 0);
    GkKnotType knotType = GK_KNOT_TYPE_GENERAL;
    long status = GetCanonical(uDegree, vDegree, points, form, uMult, vMult, uKnots, vKnots, knotType, weights);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    unsigned long const nu = GetNumberControlPoints(GK_SURF_PARAM_U);
    unsigned long const nv = GetNumberControlPoints(GK_SURF_PARAM_V);
    GkTA<GkVector3d> swapped(0, nullptr, 0);
    GkTA<double> swappedWeights(0, nullptr, 0);
    // With no weights read, the weight list stays empty, and it is passed on to SetCanonical in
    // that state.
    swapped.SetSize(nu * nv);
    if (weights.GetSize())
        swappedWeights.SetSize(nu * nv);
    // The transpose over the buffers themselves when every one holds the
    // whole net (the checked element access costs more than the copy).
    bool const weighted = weights.GetSize() != 0;
    GkVector3d* to = swapped.GetDataArray();
    GkVector3d const* from = points.GetDataArray();
    double* toWeights = swappedWeights.GetDataArray();
    double const* fromWeights = weights.GetDataArray();
    if (to && from && swapped.GetSize() == nu * nv && points.GetSize() >= nu * nv &&
        (!weighted || (toWeights && fromWeights && swappedWeights.GetSize() == nu * nv &&
                       weights.GetSize() >= nu * nv))) {
        // Points are stored with v running fastest, and after the swap with the old u running
        // fastest. With nu 3 and nv 2, the point at i = 1, j = 0 moves from index 1 * 2 + 0 = 2 to
        // index 0 * 3 + 1 = 1.
        for (unsigned long i = 0; i < nu; ++i)
            for (unsigned long j = 0; j < nv; ++j)
                to[j * nu + i] = from[i * nv + j];
        if (weighted)
            for (unsigned long i = 0; i < nu; ++i)
                for (unsigned long j = 0; j < nv; ++j)
                    toWeights[j * nu + i] = fromWeights[i * nv + j];
    } else {
        // The same transpose through the arrays' own element access, for when a buffer is absent
        // or its size is not the expected one.
        for (unsigned long i = 0; i < nu; ++i) {
            for (unsigned long j = 0; j < nv; ++j) {
                swapped[j * nu + i] = points[i * nv + j];
                if (weighted)
                    swappedWeights[j * nu + i] = weights[i * nv + j];
            }
        }
    }
    status = SetCanonical(vDegree, uDegree, swapped, form, vMult, uMult, vKnots, uKnots, knotType, &swappedWeights);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    return 1000;
}

long GkBSplineSurface::Reverse(GkSurfParamType direction)
{
    // The result is built on this workspace, so it must be copied into the surface before the
    // bracket goes out of scope and gives the workspace back.
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    if (EnsureNet() != 1000) {
        GKBSURF_SPX_REPORT(1006);
        return 1006;
    }
    // The library writes the reversed record on its workspace; it goes back
    // into this surface's own storage, so a failure leaves the surface as it
    // was and sends no notice.
    surface result;
    U_inisur(&result);
    if (N_surrev(static_cast<surface const*>(m_pRecord), &result, my_direction_code(direction), &workspace) == 1) {
        GKBSURF_SPX_REPORT(1001);
        return 1001;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // Reversal changes neither the degrees nor the sizes, so the result fits the existing storage.
    // If the sizes differ all the same, nothing is copied; the after-edit notice still goes out so
    // that the pair is complete, and only then is the failure returned.
    int const failed = my_overwrite_same_sizes(my_rec(m_pRecord), &result);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    if (failed) {
        GKBSURF_SPX_REPORT(1001);
        return 1001;
    }
    return 1000;
}

long GkBSplineSurface::Reparameterize(const GkExtent2d& domain)
{
    if (EnsureNet() != 1000) {
        GKBSURF_SPX_REPORT(1006);
        return 1006;
    }
    qd_surface* own = my_rec(m_pRecord);
    // Both knot vectors are read straight away to make the copies, so a record lacking either is
    // refused first.
    if (!own->knotvector_u || !own->knotvector_v) {
        GKBSURF_SPX_REPORT(1006);
        return 1006;
    }
    // The knots are mapped on copies first: a range the library refuses
    // leaves the surface untouched.
    std::vector<double> U(own->knotvector_u->knots, own->knotvector_u->knots + own->knotvector_u->last + 1);
    std::vector<double> V(own->knotvector_v->knots, own->knotvector_v->knots + own->knotvector_v->last + 1);
    knotvector ku = {own->knotvector_u->last, U.data()};
    knotvector kv = {own->knotvector_v->last, V.data()};
    // A shallow copy: scratch shares the control net with the surface, and only its knot vectors
    // are redirected to the copies. The library call may therefore change knots freely, but the
    // net it sees is the real one.
    surface scratch = *own;
    scratch.knotvector_u = &ku;
    scratch.knotvector_v = &kv;
    if (U_surkts(&scratch, domain.GetMin().x, domain.GetMax().x, domain.GetMin().y, domain.GetMax().y, 3) == 1) {
        GKBSURF_SPX_REPORT(1001);
        return 1001;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // The copies have kept their lengths, so the mapped knots go back into the same storage.
    // Control points and degrees are not touched: the domain changes while the shape stays.
    for (size_t i = 0; i < U.size(); ++i)
        own->knotvector_u->knots[i] = U[i];
    for (size_t i = 0; i < V.size(); ++i)
        own->knotvector_v->knots[i] = V[i];
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

// Replaces the whole record, unlike Reparameterize, which only maps the existing knots.
long GkBSplineSurface::ReparametrizeWithArcLength()
{
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    surface result;
    U_inisur(&result);
    if (EnsureNet() != 1000) {
        GKBSURF_SPX_REPORT(1006);
        return 1006;
    }
    if (N_gprsap(static_cast<surface*>(m_pRecord), 0.01, &result, &workspace) == 1) {
        GKBSURF_SPX_REPORT(1001);
        return 1001;
    }
    // Tested before the first notice, so a surface without a context is refused with no edit
    // announced.
    if (!GetContext()) {
        GKBSURF_SPX_REPORT(1006);
        return 1006;
    }
    // The parameterisation changes: caches keyed on the old one are dropped.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    long const status = InstallSpxResult(&result);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

// ---- knot and degree editing ----------------------------------------------------------

// The common frame of the library's knot and degree operations: the record
// goes in as it is, the result replaces it in this surface's pool. Exact
// operations keep the caches (no notice); the others send before- and
// after-edit around the exchange.
static long my_run_knot_operation(GkBSplineSurface& self, int notify,
                                  short (*call)(surface const*, surface*, stacks*, stacks*, void*), void* data,
                                  short* reduced = nullptr)
{
    // Each operation supplies a small callback that unpacks its own data block and calls the
    // library, with 1 meaning failure. Result and workspaces live only as long as this call, so
    // the result must be installed before it returns. Until then the surface is unchanged.
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    stacks work2;
    GkSpxStackHandler bracket2(&work2);
    surface result;
    U_inisur(&result);
    if (self.EnsureNet() != 1000) {
        GKBSURF_SPX_REPORT(1006);
        return 1006;
    }
    if (call(static_cast<surface const*>(self.GetQdNurbPointer()), &result, &workspace, &work2, data) == 1) {
        GKBSURF_SPX_REPORT(1001);
        return 1001;
    }
    // An operation that can succeed without changing anything passes a pointer to its flag. If the
    // callback left it at 0, the result is dropped, the surface keeps its record, no notice is
    // sent and the answer is still 1000.
    if (reduced && *reduced == 0)
        return 1000;
    if (!self.GetContext()) {
        GKBSURF_SPX_REPORT(1006);
        return 1006;
    }
    if (notify)
        self.Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    long const status = self.InstallSpxResult(&result);
    if (notify)
        self.Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

namespace {

// Here t is the number of degrees to add, not the degree to reach.
struct GkElevateData {
    int t;
    short direction;
};

short my_call_elevate(surface const* s, surface* out, stacks* ws, stacks* ws2, void* data)
{
    GkElevateData const* d = static_cast<GkElevateData const*>(data);
    return N_toosde(s, d->t, d->direction, out, ws, ws2);
}

// The callback writes reduced and my_run_knot_operation reads it afterwards through the pointer
// that ReduceDegreeInPlace passes along. It starts at 0, meaning nothing reduced.
struct GkReduceData {
    double tolerance;
    int both;
    short direction;
    short reduced;
};

short my_call_reduce(surface const* s, surface* out, stacks* ws, stacks* ws2, void* data)
{
    GkReduceData* d = static_cast<GkReduceData*>(data);
    // The routine for both directions is not given the flag, so it is set to 1 beforehand. Without
    // that, its result would be dropped as if nothing had been reduced. On this path direction is
    // not used.
    if (d->both) {
        d->reduced = 1;
        return N_toosda(s, d->tolerance, out, ws, ws2);
    }
    // The routine for one direction also gives back a bound, which is not passed on to the caller.
    double bound = 0.0;
    return N_toosdr(s, d->tolerance, d->direction, &d->reduced, out, &bound, ws, ws2);
}

struct GkInsertData {
    double knot;
    int count;
    short direction;
};

short my_call_insert(surface const* s, surface* out, stacks* ws, stacks* ws2, void* data)
{
    GkInsertData const* d = static_cast<GkInsertData const*>(data);
    return N_tooski(s, d->knot, d->count, d->direction, out, ws, ws2);
}

// One of two sources is used: knots points to a ready knot vector, as from InsertKnots, or is null
// and list is copied, as from RefineSurface. Both are borrowed and need only last for the call.
struct GkRefineData {
    knotvector const* knots;
    GkTA<double> const* list; // copied onto the workspace when knots is null
    short direction;
};

short my_call_refine(surface const* s, surface* out, stacks* ws, stacks* ws2, void* data)
{
    GkRefineData const* d = static_cast<GkRefineData const*>(data);
    knotvector const* x = d->knots;
    if (!x) {
        // The workspace routine takes the last index, hence the size less one: 3 knots ask for
        // index 2. The list must not be empty, which RefineSurface sees to before it gets here.
        knotvector* copy = S_getknt((int)d->list->GetSize() - 1, ws);
        if (!copy)
            return 1;
        for (unsigned long i = 0; i < d->list->GetSize(); ++i)
            copy->knots[i] = (*d->list)[i];
        x = copy;
    }
    return N_toosrf(s, x, d->direction, out, ws, ws2);
}

// Here direction can also be 3, for u and v together. The two lists are optional candidates for
// removal, and either may be null.
struct GkRemoveData {
    double tolerance;
    short direction;
    GkTA<double> const* u;
    GkTA<double> const* v;
};

short my_call_remove(surface const* s, surface* out, stacks* ws, stacks*, void* data)
{
    GkRemoveData const* d = static_cast<GkRemoveData const*>(data);
    // With no list at all, the library's general removal is called. As soon as one list is given,
    // even an empty one, the routine that takes candidate knots is used instead.
    if (!d->u && !d->v)
        return N_toosra(s, d->tolerance, d->direction, out, ws);
    double* u = nullptr;
    double* v = nullptr;
    int uLast = 0, vLast = 0;
    // A null or empty list leaves its array pointer null with a last index of 0, so the pointer is
    // what tells it apart from a list of one knot, whose last index is also 0.
    if (d->u && d->u->GetSize()) {
        uLast = (int)d->u->GetSize() - 1;
        u = S_getr1d(uLast, ws);
        if (!u)
            return 1;
        for (unsigned long i = 0; i < d->u->GetSize(); ++i)
            u[i] = (*d->u)[i];
    }
    if (d->v && d->v->GetSize()) {
        vLast = (int)d->v->GetSize() - 1;
        v = S_getr1d(vLast, ws);
        if (!v)
            return 1;
        for (unsigned long i = 0; i < d->v->GetSize(); ++i)
            v[i] = (*d->v)[i];
    }
    return N_toosrk(s, u, uLast, v, vLast, d->tolerance, d->direction, out, ws);
}

// Here removed is an answer and not a request: the library writes the number of removals it
// managed, which may be less than count.
struct GkRemoveOneData {
    double knot;
    int count;
    double tolerance;
    short direction;
    int removed;
};

short my_call_remove_one(surface const* s, surface* out, stacks* ws, stacks*, void* data)
{
    GkRemoveOneData* d = static_cast<GkRemoveOneData*>(data);
    return N_toosrm(s, d->knot, d->count, d->tolerance, d->direction, &d->removed, out, ws);
}

} // namespace

long GkBSplineSurface::ElevateDegreeInPlace(GkSurfParamType direction, unsigned long degree)
{
    // The net is needed before the frame runs, because the current degree decides how far to raise
    // it.
    if (EnsureNet() != 1000) {
        GKBSURF_SPX_REPORT(1006);
        return 1006;
    }
    unsigned long const current = GetDegree(direction);
    // Lowering is no elevation: the library would be asked for a negative raise.
    if (degree < current) {
        GKBSURF_SPX_REPORT(1007);
        return 1007;
    }
    if (degree == current)
        return 1000;
    // The library takes the raise: going from degree 2 to degree 5 passes 3. The subtraction is on
    // unsigned values, so it relies on the lower degrees having been refused above.
    GkElevateData data = {(int)(degree - current), my_direction_code(direction)};
    return my_run_knot_operation(*this, 0, my_call_elevate, &data);
}

long GkBSplineSurface::ReduceDegreeInPlace(double tolerance, int both, GkSurfParamType direction)
{
    // The notices are switched on because a reduction works within a tolerance and may move the
    // surface. If no reduction is possible the flag stays 0, and the call succeeds without
    // touching the surface.
    GkReduceData data = {tolerance, both, my_direction_code(direction), 0};
    return my_run_knot_operation(*this, 1, my_call_reduce, &data, &data.reduced);
}

long GkBSplineSurface::InsertOneKnot(double knot, unsigned long count, GkSurfParamType direction)
{
    // The count is limited to 64 while it is still unsigned, so a huge request cannot turn
    // negative when it becomes an int.
    GkInsertData data = {knot, (int)(count > 64 ? 64 : count), my_direction_code(direction)};
    return my_run_knot_operation(*this, 0, my_call_insert, &data);
}

namespace {

// Whether the merging of knots closer than 1e-12 that every installed record
// goes through would leave U as it is.
bool my_knots_unmerged(const std::vector<double>& U)
{
    // Only neighbours are compared, which suffices because knots are in ascending order. Equal
    // neighbours are an ordinary repeated knot and pass: 0, 0.5, 0.5, 1 is accepted, but 0.5
    // followed by 0.5 + 1e-13 is not. Writing i + 1 < size also keeps an empty vector from
    // wrapping round.
    for (size_t i = 0; i + 1 < U.size(); ++i)
        if (U[i] != U[i + 1] && gkos_Fabs(U[i] - U[i + 1]) < 1e-12)
            return false;
    return true;
}

// Holds two parallel arrays of size entries: counts[i] is how often knots[i] goes in. Both are
// borrowed from the caller.
struct GkInsertRunData {
    const double* knots;
    const int* counts;
    int size;
    short direction;
};

short my_call_insert_run(surface const* s, surface* out, stacks* ws, stacks* ws2, void* data)
{
    GkInsertRunData const* d = static_cast<GkInsertRunData const*>(data);
    return N_toosks(s, d->knots, d->counts, d->size, d->direction, out, ws, ws2);
}

} // namespace

long gkbsurf_InsertKnotsInTurn(GkBSplineSurface& self, GkSurfParamType direction, const GkTA<double>& knots,
                               const GkTA<unsigned long>& counts)
{
    // Inserts a whole list of knots with one library call and one install, in place of one round
    // per knot. Every refusal is a plain 1001 without a report, and those before the install leave
    // the surface as it was. No notices are sent, because insertion keeps the shape.
    unsigned long const size = knots.GetSize();
    if (size == 0)
        return 1000;
    if (counts.GetSize() != size || size > 1000000 || self.EnsureNet() != 1000 || !self.GetContext())
        return 1001;
    qd_surface const* record = static_cast<qd_surface const*>(self.GetQdNurbPointer());
    if (!record || !record->knotvector_u || !record->knotvector_v || !record->knotvector_u->knots ||
        !record->knotvector_v->knots || record->knotvector_u->last < 0 || record->knotvector_v->last < 0)
        return 1001;
    qd_knotvector const* along = direction == GK_SURF_PARAM_U ? record->knotvector_u : record->knotvector_v;
    qd_knotvector const* across = direction == GK_SURF_PARAM_U ? record->knotvector_v : record->knotvector_u;
    // Each single insertion's record has its knots merged on installing; the
    // run is only taken where that merging would change nothing, before and
    // after each insertion (the other direction's knots stay as they are).
    std::vector<double> U(along->knots, along->knots + along->last + 1);
    std::vector<double> const V(across->knots, across->knots + across->last + 1);
    if (!my_knots_unmerged(U) || !my_knots_unmerged(V))
        return 1001;
    std::vector<double> values(size);
    std::vector<int> times(size);
    for (unsigned long i = 0; i < size; ++i) {
        values[i] = knots[i];
        // As InsertOneKnot asks the library for them.
        times[i] = (int)(counts[i] > 64 ? 64 : counts[i]);
        // Each value must lie strictly between the first and last knot, so the ends themselves are
        // refused, as is a NaN. A count of 0 is refused too.
        if (!(values[i] > U.front() && values[i] < U.back()) || times[i] < 1)
            return 1001;
        // U follows the insertions as a rehearsal, so each check sees the knots as they would
        // stand at that step. From 0, 0, 1, 1, the value 0.5 twice gives 0, 0, 0.5, 0.5, 1, 1. The
        // upper bound keeps U sorted, which the search for the next value depends on.
        U.insert(std::upper_bound(U.begin(), U.end(), values[i]), (size_t)times[i], values[i]);
        if (!my_knots_unmerged(U))
            return 1001;
    }
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    stacks work2;
    GkSpxStackHandler bracket2(&work2);
    surface result;
    U_inisur(&result);
    GkInsertRunData data = {values.data(), times.data(), (int)size, my_direction_code(direction)};
    if (my_call_insert_run(static_cast<surface const*>(record), &result, &workspace, &work2, &data) == 1)
        return 1001;
    // Any failure to install is turned into the same 1001 as the other refusals.
    return self.InstallSpxResult(&result) == 1000 ? 1000 : 1001;
}

long GkBSplineSurface::InsertKnots(GkSurfParamType direction, GkTA<double>& knots)
{
    if (knots.GetSize() == 0)
        return 1000;
    // The knot vector is laid directly over the caller's array, with no copy. The empty list is
    // turned away first, since it has no element to point at and its last index would be -1.
    knotvector x = {(int32_t)knots.GetSize() - 1, &knots[0]};
    GkRefineData data = {&x, nullptr, my_direction_code(direction)};
    return my_run_knot_operation(*this, 0, my_call_refine, &data);
}

long GkBSplineSurface::RefineSurface(const GkTA<double>& knots, GkSurfParamType direction)
{
    if (knots.GetSize() == 0)
        return 1000;
    // The list is const here, so it goes in as a list for the callback to copy onto the workspace;
    // InsertKnots lends its own array instead.
    GkRefineData data = {nullptr, &knots, my_direction_code(direction)};
    return my_run_knot_operation(*this, 0, my_call_refine, &data);
}

long GkBSplineSurface::RemoveKnots(double tolerance, int u, int v, GkTA<double>* uCandidates,
                                   GkTA<double>* vCandidates)
{
    // Without a direction there is nothing to remove.
    if (!u && !v)
        return 1000;
    // The direction code is 3 for both, 1 for u alone and 2 for v alone. Removal works within a
    // tolerance and can change the shape, so the notices are sent.
    GkRemoveData data = {tolerance, (short)(u && v ? 3 : u ? 1 : 2), uCandidates, vCandidates};
    return my_run_knot_operation(*this, 1, my_call_remove, &data);
}

long GkBSplineSurface::RemoveOneKnot(double knot, unsigned long count, GkSurfParamType direction, double tolerance,
                                     unsigned long& removed)
{
    removed = 0;
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    surface result;
    U_inisur(&result);
    if (EnsureNet() != 1000) {
        GKBSURF_SPX_REPORT(1006);
        return 1006;
    }
    GkRemoveOneData data = {knot, (int)(count > 64 ? 64 : count), tolerance, my_direction_code(direction), 0};
    // The second workspace is null because this callback does not use it. The call does not go
    // through my_run_knot_operation, since the number of removals must be read before deciding
    // whether to install.
    if (my_call_remove_one(static_cast<surface const*>(m_pRecord), &result, &workspace, nullptr, &data) == 1) {
        GKBSURF_SPX_REPORT(1001);
        return 1001;
    }
    removed = data.removed > 0 ? (unsigned long)data.removed : 0;
    if (!GetContext()) {
        GKBSURF_SPX_REPORT(1006);
        return 1006;
    }
    // With no knot removed the record already in place is kept, so no notices go out and the
    // caches remain.
    if (removed == 0)
        return 1000;
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    long const status = InstallSpxResult(&result);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

long GkBSplineSurface::SyncronizeSurfaceKnots(GkBSplineSurface* other, GkSurfParamType)
{
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    // The direction argument has no name and no effect. Both surfaces need their nets first, since
    // either one can end up with knots from the other.
    if (!other || EnsureNet() != 1000 || other->EnsureNet() != 1000) {
        GKBSURF_SPX_REPORT(1006);
        return 1006;
    }
    surface* set[2] = {S_getsus(&workspace), S_getsus(&workspace)};
    if (!set[0] || !set[1]) {
        GKBSURF_SPX_REPORT(1001);
        return 1001;
    }
    U_inisur(set[0]);
    U_inisur(set[1]);
    // The library works on copies of both records, so a failure in copying or matching leaves both
    // surfaces as they were.
    if (U_surcop(static_cast<surface const*>(m_pRecord), set[0], &workspace) == 1 ||
        U_surcop(static_cast<surface const*>(other->m_pRecord), set[1], &workspace) == 1 ||
        N_toosco(set, 1, &workspace) == 1) {
        GKBSURF_SPX_REPORT(1001);
        return 1001;
    }
    if (!GetContext() || !other->GetContext()) {
        GKBSURF_SPX_REPORT(1006);
        return 1006;
    }
    // Each surface takes its record into its own pool, so each old record
    // goes back to the pool it came from. The library may map the second
    // surface's domain onto the first's: both are told of the change.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    long status = InstallSpxResult(set[0]);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    // If the first surface cannot take its record, the second is not touched and gets no notice.
    if (status != 1000)
        return status;
    other->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    status = other->InstallSpxResult(set[1]);
    other->Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

// The distance the surface covers across [a, b] of the direction: the
// longest of 5 iso polylines of 4 points each, evenly spread over the other
// parameter.
static long my_iso_distance(const GkBSplineSurface& s, GkSurfParamType direction, double a, double b,
                            double& distance)
{
    distance = 0.0;
    GkExtent2d const domain = s.GetNaturalUVDomain();
    double const lo = direction == GK_SURF_PARAM_U ? domain.GetMin().y : domain.GetMin().x;
    double const hi = direction == GK_SURF_PARAM_U ? domain.GetMax().y : domain.GetMax().x;
    for (int line = 0; line < 5; ++line) {
        // The five lines lie at 0, a quarter, a half, three quarters and the whole of the other
        // parameter's range, so both edges are included.
        double const other = lo + (hi - lo) * line / 4.0;
        double length = 0.0;
        GkVector3d previous;
        for (int k = 0; k < 4; ++k) {
            // Four points at the ends and thirds of the span give three chords. Their sum cannot
            // exceed the true length of the curve, so the distance found is an estimate from
            // below.
            double const t = a + (b - a) * k / 3.0;
            GkVector2d const uv = direction == GK_SURF_PARAM_U ? GkVector2d(t, other) : GkVector2d(other, t);
            GkVector3d p;
            long const status = s.EvaluatePoint(uv, p);
            if (status != 1000)
                return status;
            if (k > 0)
                length += p.DistanceBetween(previous);
            previous = p;
        }
        if (length > distance)
            distance = length;
    }
    return 1000;
}

long GkBSplineSurface::InsertKnotsByDistance(GkSurfParamType direction, double distance)
{
    // A spacing of nothing (or less) would ask for endless knots.
    if (!(distance > 0.0)) {
        GKBSURF_SPX_REPORT(1007);
        return 1007;
    }
    GkTA<double> knots(0, nullptr, 0);
    long status = GetKnots(direction, knots, nullptr);
    if (status != 1000) {
        GKBSURF_SPX_REPORT(status);
        return status;
    }
    GkTA<double> list(0, nullptr, 0);
    for (unsigned long i = 0; i + 1 < knots.GetSize(); ++i) {
        double const a = knots[i], b = knots[i + 1];
        // Repeated knots and spans shorter than 1e-6 are passed over, as there is no useful room
        // in them for a new knot.
        if (b - a < 1e-6)
            continue;
        double d = 0.0;
        status = my_iso_distance(*this, direction, a, b, d);
        if (status != 1000) {
            GKBSURF_SPX_REPORT(status);
            return status;
        }
        double q = d / distance;
        // More knots than a surface record can hold is a request to refuse.
        if (!(q < 1e6)) {
            GKBSURF_SPX_REPORT(1007);
            return 1007;
        }
        unsigned long const n = q >= 1.0 ? (unsigned long)q : 0;
        // n knots cut the span into n + 1 equal pieces in parameter, not in length. For a span
        // from 0 to 1 measuring 10 with a spacing of 4, q is 2.5, n is 2, and the knots fall at
        // 1/3 and 2/3.
        for (unsigned long j = 0; j < n; ++j)
            list.Add(a + (double)(j + 1) / (double)(n + 1) * (b - a));
    }
    // When every span is already shorter than the spacing, nothing is inserted and the call
    // succeeds.
    if (list.GetSize() == 0)
        return 1000;
    // All the knots go in together, once every span has been measured, so the measuring always
    // sees the original surface.
    status = InsertKnots(direction, list);
    if (status != 1000)
        GKBSURF_SPX_REPORT(status);
    return status;
}

// ---- text file, dump and validity ------------------------------------------------------

long GkBSplineSurface::WriteToFile(const char* path, int withoutType, int overwrite) const
{
    long const net = EnsureNet();
    AssertValid();
    if (net != 1000 || !path) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    // A true overwrite empties an existing file, while false appends, so several surfaces can be
    // written one after another to the same path.
    GkFileHolder file(std::fopen(path, overwrite ? "w+" : "a+"));
    if (!file) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    if (!withoutType)
        std::fprintf(file.get(), "Surface Type: %ld\n", (long)GK_TYPE_BSPLINE_SURFACE);
    if (qd_U_outsur(my_rec(m_pRecord), file.get()) == 1) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    // Released before closing so that the holder does not close the file a second time. Written
    // text may still be in the buffer until now, so a full disk may show only in this result.
    if (std::fclose(file.release()) != 0) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    return 1000;
}

long GkBSplineSurface::ReadFromFile(const GkContext& context, const char* path, GkBSplineSurface*& result,
                                    unsigned long skip)
{
    qd_stacks stacks;
    GkStackHandler bracket(&stacks, context.GetMemPool());
    qd_surface record;
    qd_U_inisur(&record);
    GkFileHolder file(path ? std::fopen(path, "r") : nullptr);
    // A null path takes the same way out as a file that cannot be opened, and its message simply
    // has no name in it.
    if (!file) {
        std::string const text = std::string("  *** ERROR File not found - ") + (path ? path : "") + "\n";
        gkos_WriteBuffer(text.c_str());
        return 1001;
    }
    // skip counts characters, not lines or surfaces. It lets the caller step over text ahead of
    // the surface, such as the type line that WriteToFile can put there. Reaching the end early
    // just stops the loop, and the read that follows decides the outcome.
    for (unsigned long i = 0; i < skip; ++i)
        if (std::fgetc(file.get()) == EOF)
            break;
    if (qd_U_inpsur(&record, file.get(), &stacks) == 1) {
        file.reset();
        GKBSURF_REPORT(1001);
        return 1001;
    }
    file.reset();
    GkBSplineSurface* made = new (context) GkBSplineSurface(static_cast<const void*>(&record));
    if (!made || !made->m_pRecord) {
        delete made;
        GKBSURF_REPORT(1001);
        return 1001;
    }
    result = made;
    GkValidityCheckType failed = 0;
    if (!made->PassesValidityCheck(1, failed)) {
        gkos_WriteBuffer(" *** ERROR Surface does not pass validity check ***\n");
        GKBSURF_REPORT(1001);
        return 1001;
    }
    return 1000;
}

void GkBSplineSurface::Dump() const
{
    // A surface without a net (an analytic one that has not built it) dumps
    // only the surface part: a dump builds only a net that is due.
    if (!GetQdNurbPointer()) {
        GkSurface::Dump();
        return;
    }
    AssertValid();
    qd_surface const* s = my_rec(m_pRecord);
    // One buffer serves every formatted line, and snprintf cuts a longer text off rather than
    // running past the end.
    char buffer[1400];
    std::snprintf(buffer, sizeof buffer, "\nGkBSplineSurface = lUDegree = %ld lVDegree = %ld", (long)s->degree_u,
                  (long)s->degree_v);
    gkos_WriteBuffer(buffer);
    // A record without a net counts as 0 by 0, so the loops over the points below are skipped and
    // never read through the null net.
    long const nu = s->net ? (long)s->net->last_u + 1 : 0;
    long const nv = s->net ? (long)s->net->last_v + 1 : 0;
    std::snprintf(buffer, sizeof buffer, "  Num U Points = %ld  Num V Points = %ld\n", nu, nv);
    gkos_WriteBuffer(buffer);
    GkSurface::Dump();
    for (int d = 0; d < 2; ++d) {
        gkos_WriteBuffer(d == 0 ? "\n   index - U Knots  -        Multiplicities\n"
                                : "\n   index - V Knots  -        Multiplicities\n");
        GkTA<double> knots(0, nullptr, 0);
        GkTA<unsigned long> mult(0, nullptr, 0);
        my_get_knots(d == 0 ? s->knotvector_u : s->knotvector_v, knots, &mult);
        for (unsigned long i = 0; i < knots.GetSize(); ++i) {
            std::snprintf(buffer, sizeof buffer, "   [%ld]     %16.14lf   %ld\n", (long)i, knots[i], (long)mult[i]);
            gkos_WriteBuffer(buffer);
        }
    }
    gkos_WriteBuffer("\n    Control Net\n");
    int const rational = IsRational();
    for (long i = 0; i < nu; ++i) {
        for (long j = 0; j < nv; ++j) {
            qd_cpoint const& p = s->net->rows[i][j];
            std::snprintf(buffer, sizeof buffer, "    [%ld][%ld] = ", i, j);
            gkos_WriteBuffer(buffer);
            // Points of a planar net carry a marker in place of z, which is shown as 0.
            double const z = p.z == GK_NO_Z_SENTINEL ? 0.0 : p.z;
            GkVector3d e(p.x, p.y, z);
            // Points are stored multiplied by their weight, so they are divided by it for display:
            // a stored (2, 4, 6) with weight 2 is shown as (1, 2, 3). A point that carries the
            // no-weight marker, or a weight of 0, is shown as stored.
            if (!(p.w == GK_NO_WEIGHT_SENTINEL) && p.w != 0.0)
                e = e / p.w;
            e.Dump();
            if (rational) {
                std::snprintf(buffer, sizeof buffer, " Weight = [%16.16lf] ", p.w);
                gkos_WriteBuffer(buffer);
            }
            gkos_WriteBuffer("\n");
        }
    }
}

int GkBSplineSurface::PassesValidityCheck(GkValidityCheckType level, GkValidityCheckType& result) const
{
    // Returns 1 for a valid surface. result becomes 2 when the net, knots or record fail, but a
    // singular centre returns 0 with result still 0, so the return value is what decides.
    result = 0;
    // An analytic surface may not have built its net yet; only a surface
    // that cannot make one is an invalid one.
    long const net = EnsureNet();
    AssertValid();
    if (net != 1000) {
        result = 2;
        return 0;
    }
    // Every face made from curves checks its surface here: the distinct knots
    // of the usual surface fit on the stack, and the lists serve both
    // directions (the knot reader empties them first).
    double knotBuffer[16];
    unsigned long multBuffer[16];
    GkTA<double> knots(16, knotBuffer, 0);
    GkTA<unsigned long> mult(16, multBuffer, 0);
    for (int d = 0; d < 2; ++d) {
        GkSurfParamType const direction = d == 0 ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
        // An empty list is refused here also because last below is an unsigned size less one and
        // would wrap round.
        if (GetKnots(direction, knots, &mult) != 1000 || mult.GetSize() == 0) {
            result = 2;
            return 0;
        }
        unsigned long const p = GetDegree(direction);
        unsigned long const last = mult.GetSize() - 1;
        // An end knot may occur at most degree + 1 times and an inner knot at most degree times:
        // for degree 3 that is 4 and 3. An inner knot repeated more often would let the surface
        // break apart there.
        if (mult[0] > p + 1 || mult[last] > p + 1) {
            result = 2;
            return 0;
        }
        for (unsigned long i = 1; i < last; ++i) {
            if (mult[i] > p) {
                result = 2;
                return 0;
            }
        }
    }
    // The library's own check of the record runs only at levels 1 and 2; the knot checks above and
    // the test of the centre below run at every level.
    if ((level == 1 || level == 2) && qd_E_surinp(my_rec(m_pRecord), "PassesValidityCheck") != 0) {
        result = 2;
        return 0;
    }
    GkVector2d const middle = GetNaturalUVDomain().Evaluate(0.5, 0.5);
    GkSurfParamType singular = GK_SURF_PARAM_U;
    if (IsSingularity(middle, singular))
        return 0;
    // The generic check would ask the same centre of the same domain the
    // same question, which has just been answered: the centre is regular (a
    // failed evaluation answers as a singular point, above), so it passes.
    // On a sphere's net that question is a full derivative evaluation.
    return 1;
}
