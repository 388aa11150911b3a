// B-spline surface operations that run through the outside NURBS library,
// and the crossing of records to the library and back.

#include "GkBSplineSurfaceSpxIf.h"

#include "GkContext.h"
#include "gkos_error.h"
#include "gkos_memory.h"
#include "my_nurbs_crv.h"
#include "my_nurbs_srf.h"
#include "my_nurbs_srf_fill.h"

// Runs fitting, offsetting, joining and trimming of B-spline surfaces through the outside NURBS
// library. An operation typically checks the record with EnsureNet, opens a local stacks workspace
// under GkSpxStackHandler, has a library routine fill a local record, and copies that out while
// the workspace is still open. New surfaces leave through my_adopt_spx_surface; a replacement for
// this surface's own record goes through InstallSpxResult, between a PRE_EDIT and a POST_EDIT
// notice. Success is 1000, whereas the library calls tested with == 1 use 1 for failure. The macro
// takes __LINE__ where it is expanded, so a report points at the failing check.
#define GKSPXIF_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkBSplineSurfaceSpxIf", (unsigned long)__LINE__, (char const*)0)

// Copies the curve's record into one the caller supplies, with workspace passed on for the copy.
// Returns 1006 when the curve has no record, in which case the caller's record is not touched, and
// 1001 when the copy fails.
long my_build_spx_curve(const GkBSplineCurve& kernelCurve, stacks* workspace, curve* record)
{
    curve const* source = static_cast<curve const*>(kernelCurve.GetQdNurbPointer());
    if (!source) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    // The target must be initialised before U_curcop, since the caller may hand in an
    // uninitialised local.
    U_inicur(record);
    if (U_curcop(source, record, workspace) == 1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    return 1000;
}

// Returns a second, independent record for the surface, or null after reporting.
// ConvertToPowerBasis calls it twice to get one record to read and one to write.
surface* my_create_spx_surface(const GkBSplineSurface& kernelSurface, stacks* workspace)
{
    if (kernelSurface.EnsureNet() != 1000) {
        GKSPXIF_REPORT(1006);
        return nullptr;
    }
    surface const* source = static_cast<surface const*>(kernelSurface.GetQdNurbPointer());
    if (!source->net || !source->knotvector_u || !source->knotvector_v || !workspace) {
        GKSPXIF_REPORT(1001);
        return nullptr;
    }
    // S_getsur takes highest indices and not counts, which is why the last members are passed on
    // unchanged. The new record has the same shape as the source, as U_surcop then fills it entry
    // by entry.
    surface* copy = S_getsur(source->net->last_u, source->net->last_v, source->degree_u, source->degree_v,
                             source->knotvector_u->last, source->knotvector_v->last, workspace);
    if (!copy || U_surcop(source, copy, workspace) != 0) {
        GKSPXIF_REPORT(1001);
        return nullptr;
    }
    return copy;
}

void my_skin_block::Release()
{
    // The block goes back to the pool it was allocated from. Clearing the pointer lets
    // my_skin_layout call this before each layout, including the first, when there may be nothing
    // to free.
    if (block)
        gkos_Free(block, pool);
    block = nullptr;
}

// Supplies the record a skin is written into, preferably as one pool block held by the
// my_skin_block passed as owner. If the shape is unsuitable or the pool allocation fails, the
// record comes from the workspace instead and b.block stays null, which tells the two cases apart.
surface* my_skin_layout(void* owner, int n, int m, short degreeU, short degreeV, int ku, int kv)
{
    my_skin_block& b = *static_cast<my_skin_block*>(owner);
    // A repeated layout frees the earlier block first, so a pointer returned by a previous call
    // with the same owner must no longer be used.
    b.Release();
    // The last knot index must equal last control point index + degree + 1: for n = 3 and degree
    // 3, ku must be 7. The sum is formed in long long so that an n near the int limit cannot
    // overflow. A size of 0 from my_compute_nurb_surface_size also rules the block out.
    bool const fits = n >= 0 && m >= 0 && degreeU >= 1 && degreeU < DMAX && degreeV >= 1 && degreeV < DMAX &&
                      n >= degreeU && m >= degreeV && (long long)ku == (long long)n + degreeU + 1 &&
                      (long long)kv == (long long)m + degreeV + 1 && my_compute_nurb_surface_size(n, m, ku, kv) != 0;
    // The skin writes every knot and every control point of the block it is
    // given before anything reads it: the block is not zeroed first.
    if (fits)
        b.block = my_allocate_nurb_surface_to_fill(n, m, degreeU, degreeV, ku, kv, b.pool);
    if (b.block)
        return b.block;
    return S_getsur(n, m, degreeU, degreeV, ku, kv, b.workspace);
}

// Turns a library result into a new kernel surface that the caller owns. out is cleared first and
// set only on success, so it is null after any failure return.
long my_adopt_spx_surface(const GkContext& context, const surface* result, GkBSplineSurface*& out)
{
    out = nullptr;
    if (!result || !result->net) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    // Constructed in the context: if construction throws, the memory goes
    // back to the context's pool.
    GkBSplineSurface* made = new (context) GkBSplineSurface(static_cast<const void*>(result));
    // A constructor has no status to return, so a missing record is the sign that taking over the
    // result failed; the half-made surface is deleted here.
    if (!made->GetQdNurbPointer()) {
        delete made;
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    out = made;
    return 1000;
}

// Replaces this surface's record with a pool copy of a library result. It sends no notices itself,
// so the callers here place it between PRE_EDIT and POST_EDIT. On failure the old record remains
// in place.
long GkBSplineSurface::InstallSpxResult(const void* result)
{
    // The result goes into one pool block before anything changes.
    qd_surface* fresh =
        result ? my_allocate_and_copy_nurb_surface(static_cast<const qd_surface*>(result), GetMemPool()) : nullptr;
    if (!fresh) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    // As for any record a surface takes: knots closer than 1e-12 are one.
    my_fixup_knotvector(fresh->knotvector_u, 1e-12);
    my_fixup_knotvector(fresh->knotvector_v, 1e-12);
    SetQdNurbPointer(fresh, 1);
    // A borrowed record was left to its owner; the new one is this surface's.
    m_bBorrowed = 0;
    return 1000;
}

long GkBSplineSurface::DegreeElevate(GkSurfParamType direction, unsigned long degree)
{
    return ElevateDegreeInPlace(direction, degree);
}

long GkBSplineSurface::DegreeReduction(double tolerance, int both, GkSurfParamType direction)
{
    return ReduceDegreeInPlace(tolerance, both, direction);
}

// ---------------------------------------------------------------------------
// Fitting and approximation

#include "GkExtent1d.h"

#include <cmath>

namespace {

inline point my_spx_point(const GkVector3d& v)
{
    point p;
    p.x = v.x;
    p.y = v.y;
    p.z = v.z;
    return p;
}

// A null curve and a curve without a record both give null, so callers need a single test. The
// returned record is the curve's own and not a copy.
inline curve* my_curve_record(const GkBSplineCurve* c)
{
    return c ? reinterpret_cast<curve*>(c->GetQdNurbPointer()) : nullptr;
}

// The library calls here number the directions 1 and 2, while GkSurfParamType is tested as zero or
// nonzero: 0 gives 1, anything else gives 2.
inline short my_direction_code(GkSurfParamType direction)
{
    return direction ? 2 : 1;
}


} // namespace

// Gives the library a copy to work on, so that the kernel curve's own record is not handed over.
// copy is null whenever the status is not 1000.
long my_copy_to_workspace(const GkBSplineCurve* c, stacks* workspace, curve*& copy)
{
    copy = nullptr;
    curve* record = my_curve_record(c);
    if (!record) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    copy = my_create_spx_curve(record, workspace);
    if (!copy) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    return 1000;
}

long GkBSplineSurface::AdjustBoundaryCurve(const GkBSplineCurve* boundary, GkSurfParamType direction, int lowSide,
                                           double fraction)
{
    if (EnsureNet() != 1000 || !m_pRecord) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    curve* boundaryRecord = my_curve_record(boundary);
    if (!boundaryRecord) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    GkExtent2d const domain = GetNaturalUVDomain();
    // The fraction is counted from the side being adjusted: 0.25 is evaluated at 0.25 for the low
    // side and at 0.75 for the high side. Both coordinates are evaluated, and the one matching
    // direction is picked below.
    short side = 1;
    GkVector2d at;
    if (lowSide) {
        at = domain.Evaluate(fraction, fraction);
    } else {
        side = 2;
        at = domain.Evaluate(1.0 - fraction, 1.0 - fraction);
    }
    short const code = my_direction_code(direction);
    double const value = direction ? at.y : at.x;

    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    surface result;
    U_inisur(&result);
    if (N_surmbc(static_cast<surface*>(m_pRecord), boundaryRecord, code, side, value, 4, &result, &workspace,
                 &workspace) == 1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    // Tested before PRE_EDIT goes out, so this failure leaves no edit notice without its partner.
    if (!GetContext()) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    // The geometry changes: stale patch trees must go.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // The status is kept and not returned at once, because POST_EDIT has to follow PRE_EDIT even
    // when the installation fails.
    long const status = InstallSpxResult(&result);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

// The surface itself stays unchanged; the approximation is built in the workspace and handed back
// as a new surface in the given context.
long GkBSplineSurface::ApproximateOffsetSurface(const GkContext& context, double distance, double tolerance,
                                                GkBSplineSurface*& result) const
{
    if (EnsureNet() != 1000 || !m_pRecord) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    surface made;
    U_inisur(&made);
    if (N_apposs(static_cast<surface*>(m_pRecord), distance, 3, 3, 4, tolerance, tolerance, &made, &workspace) ==
        1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    return my_adopt_spx_surface(context, &made, result);
}

// Fits a surface to a grid of a rows by b points, stored row after row. A null tolerance selects
// N_fitgsa; otherwise *tolerance is passed to N_fitsae.
long GkBSplineSurface::ApproximatePoints(const GkContext& context, const GkTA<GkVector3d>& points, unsigned long a,
                                         unsigned long b, unsigned long degreeU, unsigned long degreeV,
                                         double* tolerance, GkBSplineSurface*& result)
{
    // A degree at or above the point count cannot be fitted, and a grid
    // larger than the points given would be read past their end.
    if (degreeU >= a || degreeV >= b || points.GetSize() / b < a || a > 0x7fffffffUL || b > 0x7fffffffUL) {
        GKSPXIF_REPORT(1007);
        return 1007;
    }
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    point** grid = S_getp2d((int)a - 1, (int)b - 1, &workspace);
    if (!grid) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    // With b = 3, grid[2][1] is taken from points[2 * 3 + 1], that is points[7].
    for (unsigned long i = 0; i < a; ++i)
        for (unsigned long j = 0; j < b; ++j)
            grid[i][j] = my_spx_point(points[i * b + j]);
    surface made;
    U_inisur(&made);
    short status;
    if (!tolerance)
        status = N_fitgsa(grid, (int)a - 1, (int)b - 1, (int)a - 1, (int)b - 1, (short)degreeU, (short)degreeV, 2,
                          &made, &workspace);
    else
        status = N_fitsae(grid, (int)a - 1, (int)b - 1, 2, (short)degreeU, 2, (short)degreeV, *tolerance, 1, 1,
                          &made, &workspace);
    if (status == 1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    return my_adopt_spx_surface(context, &made, result);
}

// Fits a surface to unordered points. Without boundaries, N_fitrp1 finds a u and v for each point;
// with boundaries, N_fitrp3 does so from four curves, and the same curves are then passed to the
// final fit.
long GkBSplineSurface::ApproximateRandomPoints(const GkContext& context, const GkTA<GkVector3d>& points,
                                               unsigned long countU, unsigned long countV, unsigned long degreeU,
                                               unsigned long degreeV, const GkTA<GkBSplineCurve*>* boundaries,
                                               unsigned long mode, GkBSplineSurface*& result)
{
    unsigned long const n = points.GetSize();
    // An empty list would make the last index n - 1 wrap round, and a larger count would not fit
    // the int the library takes.
    if (n == 0 || n > 0x7fffffffUL) {
        GKSPXIF_REPORT(1007);
        return 1007;
    }
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    point* cloud = S_getp1d((int)n - 1, &workspace);
    if (!cloud) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 0; i < n; ++i)
        cloud[i] = my_spx_point(points[i]);

    // These start out describing the plain cloud. N_fitrp3 may replace the points, parameters and
    // last index together, so the final fit must use these variables and not cloud and n.
    point* fitPoints = cloud;
    double* u = nullptr;
    double* v = nullptr;
    int last = (int)n - 1;
    curve* ordered[4] = {nullptr, nullptr, nullptr, nullptr};
    curve** boundaryArray = nullptr;
    if (!boundaries) {
        u = S_getr1d((int)n - 1, &workspace);
        v = S_getr1d((int)n - 1, &workspace);
        if (!u || !v) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
        point zero = {0.0, 0.0, 0.0};
        if (N_fitrp1(cloud, (int)n - 1, 0, zero, zero, zero, zero, 0.0, 1.0, 0.0, 1.0, u, v) == 1) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
    } else {
        if (boundaries->GetSize() != 4) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
        curve* c[4];
        for (unsigned long i = 0; i < 4; ++i) {
            GkBSplineCurve const* kernelCurve = (*boundaries)[i];
            // Rational boundaries are refused before anything is copied. A null entry passes this
            // test and is then turned down by my_copy_to_workspace with 1006.
            if (kernelCurve && kernelCurve->IsRational()) {
                GKSPXIF_REPORT(1001);
                return 1001;
            }
            long const status = my_copy_to_workspace(kernelCurve, &workspace, c[i]);
            if (status != 1000)
                return status;
        }
        // The first two curves form one opposite pair and the last two the other. N_toocco works
        // on each pair separately, and on the workspace copies.
        curve* pair1[2] = {c[0], c[1]};
        curve* pair2[2] = {c[2], c[3]};
        if (N_toocco(pair1, 1, &workspace) == 1 || N_toocco(pair2, 1, &workspace) == 1) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
        // mode 1 gives 6, mode 3 gives 8, and any other value gives 7, so an unknown mode is not
        // an error.
        short const code = (mode == 1) ? 6 : (mode == 3) ? 8 : 7;
        if (N_fitrp3(cloud, (int)n - 1, pair1, pair2, 1, code, 0.01, 0.1, -1, -1, 0, &fitPoints, &u, &v, &last,
                     &workspace) == 1) {
            GKSPXIF_REPORT(1001);
            return 1001;
        }
        // The final fit takes the curves alternating between the pairs, in the order 0, 3, 1, 2 of
        // the caller's list. They are read from the pairs only after N_toocco has run on them.
        ordered[0] = pair1[0];
        ordered[1] = pair2[1];
        ordered[2] = pair1[1];
        ordered[3] = pair2[0];
        boundaryArray = ordered;
    }
    surface made;
    U_inisur(&made);
    if (N_fitsr1(fitPoints, nullptr, u, v, last, boundaryArray, nullptr, (int)countU - 1, (int)countV - 1,
                 (short)degreeU, (short)degreeV, 0, 0, 1, 1, 1, 0, &made, &workspace) == 1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    return my_adopt_spx_surface(context, &made, result);
}

// Accepts rational surfaces only: a surface without weights is reported and returned as 1001, not
// copied through.
long GkBSplineSurface::ApproximateRationalSurface(const GkContext& context, double tolerance,
                                                  GkBSplineSurface*& result) const
{
    if (EnsureNet() != 1000 || !m_pRecord) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    if (!IsRational()) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    surface made;
    U_inisur(&made);
    if (N_appgsa(static_cast<surface*>(m_pRecord), tolerance, 3, 3, 4, &made, &workspace) == 1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    return my_adopt_spx_surface(context, &made, result);
}

long GkBSplineSurface::ApproximateSubSurface(const GkContext& context, const GkTA<GkBSplineCurve*>& first,
                                             const GkTA<GkBSplineCurve*>& second, double,
                                             GkBSplineSurface*& result) const
{
    if (EnsureNet() != 1000 || !m_pRecord) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    // Each set is read at indices 0 to 3: first holds the sub-domain's
    // boundaries at its low and high u, second those at its low and high v,
    // each as its parameter-space curve followed by its space curve.
    if (first.GetSize() < 4 || second.GetSize() < 4) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    curve* c[8];
    // Indices 0 to 3 come from first and 4 to 7 from second, so second[2] lands in c[6] and opens
    // the pair for the high v side.
    for (unsigned long i = 0; i < 8; ++i) {
        long const status = my_copy_to_workspace(i < 4 ? first[i] : second[i - 4], &workspace, c[i]);
        if (status != 1000)
            return status;
    }
    curve* firstU[2] = {c[0], c[1]};
    curve* secondU[2] = {c[2], c[3]};
    curve* firstV[2] = {c[4], c[5]};
    curve* secondV[2] = {c[6], c[7]};
    surface made;
    U_inisur(&made);
    if (N_appsbs(firstU, secondU, firstV, secondV, static_cast<surface*>(m_pRecord), &made, nullptr, nullptr,
                 &workspace) == 1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    return my_adopt_spx_surface(context, &made, result);
}

// Produces a curve from one side of the surface. result is assigned only on success, so a failure
// leaves the caller's pointer as it was.
long GkBSplineSurface::CalculateCrossBoundaryDerivative(const GkContext& context, GkSurfParamType direction,
                                                        int lowSide, GkBSplineCurve*& result) const
{
    if (EnsureNet() != 1000 || !m_pRecord) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    // The four sides are numbered 1 for low u, 2 for high u, 3 for low v and 4 for high v.
    short const code = direction ? (lowSide ? 3 : 4) : (lowSide ? 1 : 2);
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    curve made;
    U_inicur(&made);
    if (N_symcbr(static_cast<surface*>(m_pRecord), code, &made, &workspace) == 1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    GkBSplineCurve* out = nullptr;
    long const status = GkBSplineCurve::CreateFromSpxResult(context, 3, &made, out);
    if (status != 1000) {
        GKSPXIF_REPORT(status);
        return status;
    }
    result = out;
    return 1000;
}

// Rewrites the control net in place with power basis coefficients. Degrees, knots and net size
// stay the same, so the record is kept and InstallSpxResult is not needed.
long GkBSplineSurface::ConvertToPowerBasis()
{
    if (EnsureNet() != 1000 || !m_pRecord) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    // The Bezier net is read from one copy and the coefficients written into
    // another, so a failure leaves this surface as it was.
    surface* source = my_create_spx_surface(*this, &workspace);
    surface* target = source ? my_create_spx_surface(*this, &workspace) : nullptr;
    if (!source || !target)
        return 1001;
    short const du = source->degree_u;
    short const dv = source->degree_v;
    knotvector const* ku = source->knotvector_u;
    knotvector const* kv = source->knotvector_v;
    // The conversion handles a single Bezier piece. Such a direction has 2 * (degree + 1) knots,
    // so a cubic one has 8 and its last index must be 7; interior knots make the index larger and
    // are refused.
    if (ku->last != 2 * du + 1 || kv->last != 2 * dv + 1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    rmatrix m1, m2;
    M_inirma(&m1);
    M_inirma(&m2);
    if (B_sbepow(source->net->rows, du, dv, &m1, &m2, ku->knots[0], ku->knots[ku->last], kv->knots[0],
                 kv->knots[kv->last], target->net->rows, &workspace) == 1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    surface* own = static_cast<surface*>(m_pRecord);
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // Both records were made with the same net size, so the own indices are valid in target as
    // well.
    for (int i = 0; i <= own->net->last_u; ++i)
        for (int j = 0; j <= own->net->last_v; ++j)
            own->net->rows[i][j] = target->net->rows[i][j];
    // The net now holds power coefficients: evaluation must know.
    m_eForm = GK_BSPLINE_SURFACE_FORM_POWER_BASIS;
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

// ---------------------------------------------------------------------------
// Joining, trimming to a domain and measures

long GkBSplineSurface::JoinWith(GkSurfParamType ownType, int ownFlag, GkBSplineSurface* other,
                                GkSurfParamType otherType, int otherFlag, double tolerance)
{
    if (!other) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    long status;
    // Comparing with 0 makes any two nonzero types count as the same direction. After the swap,
    // ownType describes the joining direction of both surfaces.
    if ((ownType != 0) != (otherType != 0)) {
        status = other->SwapUV();
        if (status != 1000) {
            GKSPXIF_REPORT(status);
            return status;
        }
    }
    GkBSplineSurface* firstSurface = this;
    GkBSplineSurface* secondSurface = other;
    // A nonzero flag means the surface is joined at its low side. Low to high just puts other
    // first; low to low reverses other and puts it first; high to high reverses other and keeps it
    // second; high to low already fits.
    if (ownFlag && !otherFlag) {
        firstSurface = other;
        secondSurface = this;
    } else if (ownFlag && otherFlag) {
        status = other->Reverse(ownType);
        if (status != 1000) {
            GKSPXIF_REPORT(status);
            return status;
        }
        firstSurface = other;
        secondSurface = this;
    } else if (!ownFlag && !otherFlag) {
        status = other->Reverse(ownType);
        if (status != 1000) {
            GKSPXIF_REPORT(status);
            return status;
        }
    }
    // Along the side: the end of the first surface's side meeting the start
    // of the second's means the two sides run against each other.
    GkVector3d endOfFirst, startOfSecond;
    status = firstSurface->EvaluatePoint(firstSurface->GetNaturalUVDomain().GetMax(), endOfFirst);
    if (status == 1000)
        status = secondSurface->EvaluatePoint(secondSurface->GetNaturalUVDomain().GetMin(), startOfSecond);
    if (status != 1000) {
        GKSPXIF_REPORT(status);
        return status;
    }
    if (endOfFirst.DistanceBetween(startOfSecond) < tolerance) {
        // Here the direction along the shared side is reversed, not the joining direction, so the
        // sides chosen above still meet.
        status = other->Reverse(ownType ? 0 : 1);
        if (status != 1000) {
            GKSPXIF_REPORT(status);
            return status;
        }
    }
    // The records are fetched only after the swaps and reversals, so the library sees the surfaces
    // in their final arrangement.
    if (firstSurface->EnsureNet() != 1000 || secondSurface->EnsureNet() != 1000) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    surface joined;
    U_inisur(&joined);
    if (N_toojts(static_cast<surface*>(firstSurface->m_pRecord), static_cast<surface*>(secondSurface->m_pRecord),
                 my_direction_code(ownType), tolerance, &joined, &workspace) == 1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // The result goes into this surface even when other was the first operand.
    status = InstallSpxResult(&joined);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

namespace {

// The tolerance grows with the parameter but never reaches zero: it is 1e-6 at t = 0 and about
// 1e-3 at t = 1000.
inline double my_trim_tolerance(double t)
{
    return 1e-6 * (std::fabs(t) + 1.0);
}

// Moves the box edges lo and hi onto distinct knots they nearly touch, or
// ten tolerances clear of them, so no piece ends in a sliver of a span.
void my_snap_edges(const GkTA<double>& knots, double& lo, double& hi)
{
    unsigned long const count = knots.GetSize();
    for (unsigned long i = 0; i < count; ++i) {
        double const k = knots[i];
        double const tolLo = my_trim_tolerance(lo);
        if (std::fabs(k - lo) < tolLo) {
            // An edge at or just above the knot moves down onto it; one just below moves further
            // down, so the piece keeps a usable part of that span. For knots 0, 0.5, 1, lo =
            // 0.5000001 becomes 0.5, while lo = 0.4999999 becomes about 0.499985. The i == 0 test
            // also keeps knots[i - 1] in range.
            if (lo >= k || i == 0) {
                lo = k;
            } else {
                lo = k - 10.0 * tolLo;
                if (lo < knots[i - 1])
                    lo = knots[i - 1];
            }
        }
        double const tolHi = my_trim_tolerance(hi);
        if (std::fabs(k - hi) < tolHi) {
            // The mirror image for the upper edge: hi = 0.4999999 becomes 0.5 and hi = 0.5000001
            // becomes about 0.500015, stopping at the next knot. The last knot has no successor,
            // so hi lands on it.
            if (k >= hi || i + 1 == count) {
                hi = k;
            } else {
                hi = k + 10.0 * tolHi;
                if (hi > knots[i + 1])
                    hi = knots[i + 1];
            }
        }
    }
}

} // namespace

// Cuts the surface down to box, which must lie inside the natural domain. On success box returns
// the edges actually used, which snapping may have moved; on failure it keeps the caller's values.
long GkBSplineSurface::TrimWithDomainByLibrary(GkExtent2d& box)
{
    if (EnsureNet() != 1000 || !m_pRecord) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    GkExtent2d const domain = GetNaturalUVDomain();
    if (!box.IsContainedBy(domain)) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    // With box already contained in the domain, this means that the two coincide, so there is
    // nothing to cut and no notice is sent.
    if (domain.IsContainedBy(box))
        return 1000;

    double lo[2] = {box.GetMin().x, box.GetMin().y};
    double hi[2] = {box.GetMax().x, box.GetMax().y};
    for (int d = 0; d < 2; ++d) {
        GkTA<double> knots(0, nullptr, 0);
        long const status = GetKnots(d, knots, nullptr);
        if (status != 1000) {
            GKSPXIF_REPORT(status);
            return status;
        }
        my_snap_edges(knots, lo[d], hi[d]);
        // Checked after snapping, since snapping may bring both edges onto the same knot. Near 0
        // the box must be at least about 2e-6 wide in each direction.
        if (std::fabs(hi[d] - lo[d]) < my_trim_tolerance(lo[d]) + my_trim_tolerance(hi[d]))
            return 1007;
    }

    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    surface piece;
    U_inisur(&piece);
    if (N_toossg(static_cast<surface*>(m_pRecord), lo[0], hi[0], lo[1], hi[1], &piece, &workspace, &workspace) ==
        1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    // The snapped box is the caller's once the piece is in place.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    long const status = InstallSpxResult(&piece);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    if (status == 1000)
        box.SetMinMax(GkVector2d(lo[0], lo[1]), GkVector2d(hi[0], hi[1]));
    return status;
}

long GkBSplineSurface::AdjustSTEPUVDomainByLibrary(const GkExtent2d& domain)
{
    if (!domain.IsContainedBy(GetNaturalUVDomain())) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    // The caller's domain is const, so trimming works on a copy, and edges moved by it are not
    // passed back.
    GkExtent2d box(domain);
    long const status = TrimWithDomain(box);
    if (status != 1000) {
        GKSPXIF_REPORT(status);
        return status;
    }
    return 1000;
}

long GkBSplineSurface::GetMeasures(double& first, double& second, double& third) const
{
    if (EnsureNet() != 1000 || !m_pRecord) {
        GKSPXIF_REPORT(1006);
        return 1006;
    }
    double m1 = 0.0, m2 = 0.0, m3 = 0.0;
    if (N_gprsme(static_cast<surface*>(m_pRecord), &m1, &m2, &m3) == 1) {
        GKSPXIF_REPORT(1001);
        return 1001;
    }
    // The library's order differs from this method's: its second and third values come first and
    // its first comes last. The locals also keep the caller's variables unchanged when the call
    // fails.
    first = m2;
    second = m3;
    third = m1;
    return 1000;
}
