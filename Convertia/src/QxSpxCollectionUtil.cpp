// Free geometric helpers of the neutral topology: boxes, knot snapping,
// weight normalisation, parameter-space rewrites and the windows that loops
// cover on spheres and tori.

#include "QxSpxCollectionInternal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Supplies the stand-alone calculations that the neutral topology relies on, working on boxes,
// knots, weights and parameter curves. Most functions return 1000 on success and hand any other
// status up to the caller. Parameter correction passes its surface and curve to a C callback
// through two file-level pointers, which are set only while the approximation runs. Loop windows
// come from a chain: points are sampled from a curve, projected to u and v, sorted, and reduced to
// a range for each direction.
static double const s_pi = 3.14159265358979323846;

// ===========================================================================
// Boxes
// ===========================================================================

void AddPointToBox(point const& p, minmaxbox& box)
{
    // The box must already hold valid limits; GuardedAddPoint covers the first point. As fmin and
    // fmax return the other operand when one is NaN, a NaN coordinate leaves that limit unchanged.
    box.xmin = std::fmin(box.xmin, p.x);
    box.ymin = std::fmin(box.ymin, p.y);
    box.zmin = std::fmin(box.zmin, p.z);
    box.xmax = std::fmax(box.xmax, p.x);
    box.ymax = std::fmax(box.ymax, p.y);
    box.zmax = std::fmax(box.zmax, p.z);
}

void AccumlateBoxes(minmaxbox& total, minmaxbox const& other)
{
    total.xmin = std::fmin(total.xmin, other.xmin);
    total.ymin = std::fmin(total.ymin, other.ymin);
    total.zmin = std::fmin(total.zmin, other.zmin);
    total.xmax = std::fmax(total.xmax, other.xmax);
    total.ymax = std::fmax(total.ymax, other.ymax);
    total.zmax = std::fmax(total.zmax, other.zmax);
}

// The caller starts with first set to true and passes the same flag each time. The first point
// replaces whatever the box held, which would otherwise be merged in as if it were real.
void GuardedAddPoint(minmaxbox& box, bool& first, point const& p)
{
    if (first) {
        SetBoxToPoint(p, box);
        first = false;
    } else {
        AddPointToBox(p, box);
    }
}

// Same contract as GuardedAddPoint. The flag stays true if nothing is ever added, so it also tells
// the caller whether the box means anything.
void GuardedAddBox(minmaxbox& box, bool& first, minmaxbox const& other)
{
    if (first) {
        box = other;
        first = false;
    } else {
        AccumlateBoxes(box, other);
    }
}

// Each side moves by d, so every extent grows by twice that amount. A negative d shrinks the box
// and can push a minimum past its maximum.
void ExpandBoxAbsolute(minmaxbox& box, double d)
{
    box.xmin -= d;
    box.ymin -= d;
    box.zmin -= d;
    box.xmax += d;
    box.ymax += d;
    box.zmax += d;
}

// The percentage is of the diagonal and is applied to each side: a diagonal of 200 with 5 percent
// moves every side by 10, so each extent grows by 20.
void ExpandBoxRelative(minmaxbox& box, double percent)
{
    double diagonal = 0.0;
    G_boxdia(&box, &diagonal);
    ExpandBoxAbsolute(box, diagonal / 100.0 * percent);
}

// ===========================================================================
// Knot snapping
// ===========================================================================

void QxAdjustIfNearKnot(unsigned int count, double const* knots, double& t)
{
    // Without knots there is nothing to snap to, and t stays as given.
    if (count == 0 || !knots)
        return;
    // Absolute for parameters up to 1 in size and relative above that: at t = 5000 the tolerance
    // is 5e-6.
    double const tolerance = 1e-9 * std::fmax(std::fabs(t), 1.0);
    // Outside the knot vector t is clamped to the nearest end, however far away it is. The knots
    // must be in ascending order for this.
    if (t < knots[0]) {
        t = knots[0];
        return;
    }
    if (t > knots[count - 1]) {
        t = knots[count - 1];
        return;
    }
    double best = 1e50;
    bool found = false;
    double candidate = t;
    // Takes the nearest knot within tolerance, not the first one met. With t = 2.0000000005 the
    // tolerance is about 2e-9, so a knot at 2 is 5e-10 away and t becomes exactly 2. Repeated
    // knots make no difference.
    for (unsigned int i = 0; i < count; ++i) {
        double d = std::fabs(knots[i] - t);
        if (d < tolerance && d < best) {
            best = d;
            candidate = knots[i];
            found = true;
        }
    }
    if (found)
        t = candidate;
}

void QxAdjustIfNearKnot(curve const* record, double& t)
{
    int last = 0, lastKnot = 0;
    cpoint* points = nullptr;
    short degree = 0;
    double* knots = nullptr;
    U_curbre(record, &last, &points, &degree, &lastKnot, &knots);
    if (lastKnot < 0)
        return;
    // U_curbre reports the index of the last knot, so the count is one more.
    QxAdjustIfNearKnot(static_cast<unsigned int>(lastKnot) + 1, knots, t);
}

void AdjustParametersToKnotVector(unsigned int degree, unsigned int count, double const* knots, double& t0,
                                  double& t1)
{
    // Snapping comes first, so that the clamp below compares exact knot values and not ones that
    // are off by rounding.
    QxAdjustIfNearKnot(count, knots, t0);
    QxAdjustIfNearKnot(count, knots, t1);
    // A knot vector too short for its degree has no domain to clamp to.
    if (count < 2 * degree + 2)
        return;
    // The domain runs from knots[degree] to knots[count - degree - 1]. For degree 3 and the knots
    // 0,0,0,0,1,1,1,1 that is knots[3] = 0 to knots[4] = 1. The size test above also keeps the
    // unsigned subtraction from wrapping. Only t0 is raised and only t1 lowered, so t0 is expected
    // to be the smaller one.
    if (t0 < knots[degree])
        t0 = knots[degree];
    if (t1 > knots[count - degree - 1])
        t1 = knots[count - degree - 1];
}

void QxAdjustParametersIfNearKnot(surface const* record, double& u0, double& u1, double& v0, double& v1)
{
    int n = 0, m = 0, lastU = 0, lastV = 0;
    cpoint** rows = nullptr;
    short degreeU = 0, degreeV = 0;
    double* uKnots = nullptr;
    double* vKnots = nullptr;
    U_surbre(record, &n, &m, &rows, &degreeU, &degreeV, &lastU, &lastV, &uKnots, &vKnots);
    // The sign tests come before the casts, because a negative degree or index would become a huge
    // unsigned number. Each direction is handled on its own.
    if (lastU >= 0 && degreeU >= 0)
        AdjustParametersToKnotVector(static_cast<unsigned int>(degreeU), static_cast<unsigned int>(lastU) + 1,
                                     uKnots, u0, u1);
    if (lastV >= 0 && degreeV >= 0)
        AdjustParametersToKnotVector(static_cast<unsigned int>(degreeV), static_cast<unsigned int>(lastV) + 1,
                                     vKnots, v0, v1);
}

// ===========================================================================
// Weights
// ===========================================================================

// The common factor that brings [smallest, largest] into [0.001, 100]: 1 when
// they already fit; 1001 when none fits or a weight is not positive (scaling
// by any factor cannot make such a weight valid, and flipping signs would
// turn the shape inside out).
static long my_WeightFactor(double smallest, double largest, double& divisor)
{
    divisor = 1.0;
    // The negated comparison also refuses a NaN minimum.
    if (!(smallest > 0.0) || !std::isfinite(largest))
        return 1001;
    if (smallest >= 0.001 && largest <= 100.0)
        return 1000;
    // 100 / 0.001 is 100000, the widest spread the target range can hold. Past this test, weights
    // that are too small and weights too large cannot occur together.
    if (largest / smallest > 100000.0)
        return 1001;
    // Moves the offending end exactly onto its limit. Weights from 0.0001 to 5 give a divisor of
    // 0.1 and become 0.001 to 50; weights from 0.5 to 1000 give 10 and become 0.05 to 100.
    divisor = smallest < 0.001 ? smallest / 0.001 : largest / 100.0;
    return 1000;
}

// Dividing all weights by one common factor leaves a rational curve's shape unchanged. When no
// factor fits, the function returns before any weight has been altered.
long NormalizeWeightsIfOutOfRange(double* weights, unsigned int count)
{
    if (count == 0)
        return 1000;
    double smallest = weights[0], largest = weights[0];
    for (unsigned int i = 1; i < count; ++i) {
        smallest = std::fmin(smallest, weights[i]);
        largest = std::fmax(largest, weights[i]);
    }
    double divisor = 1.0;
    long status = my_WeightFactor(smallest, largest, divisor);
    if (status != 1000)
        return QX_FAIL(status);
    if (divisor != 1.0)
        for (unsigned int i = 0; i < count; ++i)
            weights[i] /= divisor;
    return 1000;
}

long NormalizeWeightsIfOutOfRange(double** rows, unsigned int rowCount, unsigned int columnCount)
{
    if (rowCount == 0 || columnCount == 0)
        return 1000;
    // The extremes are taken over the whole grid and one divisor serves every row. Separate
    // divisors for the rows would change the shape of the surface.
    double smallest = rows[0][0], largest = rows[0][0];
    for (unsigned int i = 0; i < rowCount; ++i)
        for (unsigned int j = 0; j < columnCount; ++j) {
            smallest = std::fmin(smallest, rows[i][j]);
            largest = std::fmax(largest, rows[i][j]);
        }
    double divisor = 1.0;
    long status = my_WeightFactor(smallest, largest, divisor);
    if (status != 1000)
        return QX_FAIL(status);
    if (divisor == 1.0)
        return 1000;
    bool inRange = true;
    for (unsigned int i = 0; i < rowCount; ++i)
        for (unsigned int j = 0; j < columnCount; ++j) {
            rows[i][j] /= divisor;
            // Rounding of the division may leave the extreme a hair outside.
            if (rows[i][j] < 0.001 * (1.0 - 1e-12) || rows[i][j] > 100.0 * (1.0 + 1e-12))
                inRange = false;
        }
    if (!inRange)
        return QX_FAIL(qx_assert2(false, QX_COLLECTION_SOURCE, __LINE__, 1005));
    return 1000;
}

// ===========================================================================
// Parameterization correction
// ===========================================================================

static QxSpxSurface const* s_cfnp_surface = nullptr;
// The approximation callback receives only a parameter and an output point, so the surface and
// curve reach it through these two pointers. Only one approximation may use them at a time.
static curve const* s_cfnp_curve = nullptr;

// Evaluates the parameter curve at t, then maps that uv pair through the surface's correction. The
// result is again a point in the parameter plane, hence z = 0. Outside a running approximation the
// pointers are null and the call fails.
long CFNPEvaluationGkStatus(double t, point* out)
{
    if (!s_cfnp_surface || !s_cfnp_curve || !out)
        return QX_FAIL(1001);
    point uv;
    if (N_curevn(s_cfnp_curve, t, 2, &uv))
        return QX_FAIL(ConvertSpxErrorToGkStatus());
    double u = 0.0, v = 0.0;
    QX_CHECK(s_cfnp_surface->CorrectForNurbsParameterization(uv.x, uv.y, u, v));
    out->x = u;
    out->y = v;
    out->z = 0.0;
    return 1000;
}

// Adapter for N_apppca: C linkage, with 0 for success and 1 for failure. The detailed status is
// lost here.
extern "C" int CFNPEvaluation(double t, point* out)
{
    return CFNPEvaluationGkStatus(t, out) == 1000 ? 0 : 1;
}

long CorrectForNurbsParameterization(QxSpxSurface const* surface, curve const* uvCurve, double tolerance,
                                     stacks* workspace, curve*& result)
{
    result = nullptr;
    if (!surface->CanCorrectForNurbsParameterization())
        return QX_FAIL(qx_assert2(false, QX_COLLECTION_SOURCE, __LINE__, 1005));
    double t0 = 0.0, t1 = 0.0;
    U_curpar(uvCurve, &t0, &t1);
    curve* made = nullptr;
    QX_CHECK(MakeRawCurve(workspace, made));
    // An iso curve needs no approximation: its two ends are corrected and joined by a straight
    // line. Other curves are fitted through the callback within the given tolerance.
    if (QxTestForIsoCurve(uvCurve, tolerance)) {
        point a, b;
        if (N_curevn(uvCurve, t0, 2, &a) || N_curevn(uvCurve, t1, 1, &b))
            return QX_FAIL(ConvertSpxErrorToGkStatus());
        double au = 0.0, av = 0.0, bu = 0.0, bv = 0.0;
        QX_CHECK(surface->CorrectForNurbsParameterization(a.x, a.y, au, av));
        QX_CHECK(surface->CorrectForNurbsParameterization(b.x, b.y, bu, bv));
        if (N_igs110(au, av, 0.0, bu, bv, 0.0, made, workspace))
            return QX_FAIL(ConvertSpxErrorToGkStatus());
    } else {
        s_cfnp_surface = surface;
        s_cfnp_curve = uvCurve;
        short failed = N_apppca(&CFNPEvaluation, t0, t1, 0, 0, 3, 2, 0, tolerance, 1.0, 1e-6, made, workspace);
        // Cleared before the result is looked at, so a failed approximation cannot leave pointers
        // to objects that may be gone by the next call.
        s_cfnp_surface = nullptr;
        s_cfnp_curve = nullptr;
        if (failed)
            return QX_FAIL(ConvertSpxErrorToGkStatus());
    }
    result = made;
    return 1000;
}

long CorrectForNurbsParameterization(QxSpxSurface const* surface, QxSpxCurve const* uvCurve, double tolerance,
                                     stacks* workspace, QxSpxCurve*& result)
{
    result = nullptr;
    if (!surface->CanCorrectForNurbsParameterization())
        return QX_FAIL(qx_assert2(false, QX_COLLECTION_SOURCE, __LINE__, 1005));
    // The intermediate NURBS pieces live on this local stack and vanish on return. The corrected
    // curves are made in the caller's workspace, because the composite handed back still refers to
    // them.
    QxSpxStack local;
    QxStdVector<curve*> pieces;
    QX_CHECK(uvCurve->MakeNurbs(local(), QxSpxCurveNurbsSplitAtBreaks, tolerance, pieces));
    QxStdAutoPtr<QxSpxCompositeCurve> composite(new QxSpxCompositeCurve);
    if (!composite.get())
        return QX_FAIL(1002);
    // Each piece is corrected separately and added in order, so breaks between pieces are not
    // smoothed over by the approximation. The result is a composite even for a single piece.
    for (curve* const* it = pieces.begin(); it != pieces.end(); ++it) {
        curve* corrected = nullptr;
        QX_CHECK(CorrectForNurbsParameterization(surface, *it, tolerance, workspace, corrected));
        QxSpxCURVE* wrapped = new QxSpxCURVE(corrected, workspace);
        if (!wrapped)
            return QX_FAIL(1002);
        long status = composite->AddCurve(wrapped);
        if (status != 1000) {
            delete wrapped;
            return QX_FAIL(status);
        }
    }
    result = composite.release();
    return 1000;
}

// ===========================================================================
// Parameter-space edits and checks
// ===========================================================================

long ChangeEndPoint(QxSpxCurve* curve, bool atStart, point const& p)
{
    // The minor type decides the cast, so each case must name the class that reports that number.
    // Other curve kinds are refused unchanged.
    switch (curve->GetMinorType()) {
    case 0:
        return static_cast<QxSpxCURVE*>(curve)->ChangeEndPoint(atStart, p);
    case 1:
        return static_cast<QxSpxStraight*>(curve)->ChangeEndPoint(atStart, p);
    default:
        return QX_FAIL(1001);
    }
}

// Both points must lie in the same half of the range, next to a singular side; then only the
// coordinate across that side moves. With v in 0..1 and a singularity at the v end, (0.2, 0.9) and
// (0.7, 0.95) become (0.2, 1) and (0.7, 1). The sides are tried in a fixed order and the first
// match wins. Without a match the outputs equal the inputs and the result is 1001.
long MoveUVToSingularity(QxSpxSurface const* surface, point const& uv0, point const& uv1, point& out0, point& out1)
{
    out0 = uv0;
    out1 = uv1;
    double umin = 0.0, umax = 0.0, vmin = 0.0, vmax = 0.0;
    QX_CHECK(surface->GetParameterRange(umin, umax, vmin, vmax));
    double const umid = 0.5 * (umin + umax);
    double const vmid = 0.5 * (vmin + vmax);
    bool atUStart = false, atUEnd = false, atVStart = false, atVEnd = false;
    QX_CHECK(surface->FindSingularities(1e-6, atUStart, atUEnd, atVStart, atVEnd));
    if (atUStart && uv0.x < umid && uv1.x < umid) {
        out0.x = out1.x = umin;
        return 1000;
    }
    if (atUEnd && uv0.x > umid && uv1.x > umid) {
        out0.x = out1.x = umax;
        return 1000;
    }
    if (atVStart && uv0.y < vmid && uv1.y < vmid) {
        out0.y = out1.y = vmin;
        return 1000;
    }
    if (atVEnd && uv0.y > vmid && uv1.y > vmid) {
        out0.y = out1.y = vmax;
        return 1000;
    }
    return QX_FAIL(1001);
}

long SanityCheckEdgeUV(point const& start, point const& end, QxSpxSurface const* surface,
                       QxSpxCurve const* uvCurve, bool& ok)
{
    // Stays true whenever the check cannot be made, so true means no contradiction was found, not
    // that the curve was proved right.
    ok = true;
    if (!surface->CanEvaluate())
        return 1000;
    // One twentieth of the distance between the edge's ends: ends 10 apart allow a deviation of
    // 0.5. Closed or very short edges, with ends less than 2e-5 apart, give no usable scale and
    // are skipped.
    double const allowance = Distance(start, end) / 20.0;
    if (allowance < 1e-6)
        return 1000;
    point uvStart, uvEnd;
    QX_CHECK(uvCurve->GetEndPoints(uvStart, uvEnd));
    point onSurface;
    QX_CHECK(surface->Evaluate(uvStart.x, uvStart.y, onSurface));
    if (Distance(onSurface, start) > allowance)
        ok = false;
    return 1000;
}

double GetBlendFudgeFactor(QxSpxSurface const* surface)
{
    // Minor types are numbered separately for surfaces and curves: 11 is a blend here but a
    // trimmed curve in the overload below.
    switch (surface->GetMinorType()) {
    case 11:
        if (surface->IsInfinite()) {
            QxSpxBlendSurface const* blend = static_cast<QxSpxBlendSurface const*>(surface);
            // Absolute values keep offsets of opposite sign from cancelling: -2 and 3 give 5, not
            // 1. Only infinite blends get a factor, all others 0.
            return std::fabs(blend->GetLeftOffset()) + std::fabs(blend->GetRightOffset());
        }
        return 0.0;
    case 14:
        // An inverted surface has the factor of the surface it wraps, found by recursion.
        return GetBlendFudgeFactor(static_cast<QxSpxInvertedSurface const*>(surface)->GetBaseSurface());
    default:
        return 0.0;
    }
}

long GetBlendFudgeFactor(QxSpxCurve const* curve, double& factor)
{
    // Set first, so curves without a surface or base below them report 0 with success. A trimmed
    // curve passes the question to its base until a curve on a surface or some other kind is
    // reached.
    factor = 0.0;
    switch (curve->GetMinorType()) {
    case 10: {
        QxSpxSurface const* surface = static_cast<QxSpxCurveOnSurface const*>(curve)->GetSurface();
        if (surface)
            factor = GetBlendFudgeFactor(surface);
        return 1000;
    }
    case 11: {
        QxSpxCurve const* base = static_cast<QxSpx3DTrimmedCurve const*>(curve)->GetBaseCurve();
        if (base)
            QX_CHECK(GetBlendFudgeFactor(base, factor));
        return 1000;
    }
    default:
        return 1000;
    }
}

// ===========================================================================
// Loops on spheres and tori
// ===========================================================================

static long my_AppendPoint(QxStdVector<point>& points, point const& p)
{
    points.push_back(p);
    return QxFOIsOkay(points);
}

// Appends to the list without clearing it, which is what lets a composite collect the points of
// all its pieces by recursion. After a failure the list may already hold some points.
long GetCurveCoordinates(QxSpxCurve const* curve, QxStdVector<point>& points)
{
    switch (curve->GetMinorType()) {
    case 7: {
        QxSpxCompositeCurve const* composite = static_cast<QxSpxCompositeCurve const*>(curve);
        for (QxSpxCurve* const* it = composite->Begin(); it != composite->End(); ++it)
            QX_CHECK(GetCurveCoordinates(*it, points));
        return 1000;
    }
    case 9: {
        QxSpxCurve const* base = static_cast<QxSpxReparameterizedCurve const*>(curve)->GetBaseCurve();
        if (!base)
            return QX_FAIL(1001);
        return GetCurveCoordinates(base, points);
    }
    case 11: {
        QxSpxCurve const* base = static_cast<QxSpx3DTrimmedCurve const*>(curve)->GetBaseCurve();
        if (!base)
            return QX_FAIL(1001);
        return GetCurveCoordinates(base, points);
    }
    case 12: {
        // The stored chart points are used directly, so no evaluation is needed and the number of
        // points is that of the chart.
        QxStdVector<point> const& chart = static_cast<QxSpxIntersectionCurve const*>(curve)->GetChart();
        for (point const* it = chart.begin(); it != chart.end(); ++it)
            QX_CHECK(my_AppendPoint(points, *it));
        return 1000;
    }
    default:
        break;
    }
    if (!curve->CanEvaluate())
        return QX_FAIL(1001);
    double t0 = 0.0, t1 = 0.0;
    QX_CHECK(curve->GetParameterRange(t0, t1));
    for (int j = 0; j <= 9; ++j) {
        // Ten evenly spaced points, both ends included. The last one uses t1 itself, since
        // rounding in the formula could land slightly beyond the range.
        double const t = j == 9 ? t1 : t0 + (t1 - t0) * j / 9.0;
        point p;
        QX_CHECK(curve->Evaluate(t, p));
        QX_CHECK(my_AppendPoint(points, p));
    }
    return 1000;
}

static long my_AppendValue(QxStdVector<double>& values, double value)
{
    values.push_back(value);
    // push_back gives no status of its own, so the container is asked afterwards whether it is
    // still valid.
    return QxFOIsOkay(values);
}

long DropCoordinatesToSphere(QxSpxSphere const* sphere, QxStdVector<point> const& points, QxStdVector<double>& us,
                             QxStdVector<double>& vs)
{
    for (point const* it = points.begin(); it != points.end(); ++it) {
        double u = 0.0, v = 0.0;
        QX_CHECK(sphere->ProjectToSphere(*it, u, v));
        QX_CHECK(my_AppendValue(vs, v));
        // At a pole u means nothing.
        if (std::fabs(v) < 1.5697963267948967)
            QX_CHECK(my_AppendValue(us, u));
    }
    return 1000;
}

// No point is skipped here, unlike on the sphere, so both lists grow by one entry for each point.
long DropCoordinatesToTorus(QxSpxTorus const* torus, QxStdVector<point> const& points, QxStdVector<double>& us,
                            QxStdVector<double>& vs)
{
    for (point const* it = points.begin(); it != points.end(); ++it) {
        double u = 0.0, v = 0.0;
        QX_CHECK(torus->ProjectToTorus(*it, u, v));
        QX_CHECK(my_AppendValue(us, u));
        QX_CHECK(my_AppendValue(vs, v));
    }
    return 1000;
}

extern "C" int CompareDoubles(void const* a, void const* b)
{
    double const x = *static_cast<double const*>(a);
    double const y = *static_cast<double const*>(b);
    // Compared rather than subtracted: a difference such as 0.5 converted to int would become 0
    // and make unequal values look equal.
    if (x < y)
        return -1;
    if (y < x)
        return 1;
    return 0;
}

void Sort(QxStdVector<double>& values)
{
    // A container in a failed state is left alone; the callers check that state themselves before
    // using the values.
    if (QxFOIsOkay(values) == 1000 && values.size() > 1)
        std::qsort(values.begin(), values.size(), sizeof(double), &CompareDoubles);
}

// Finds the shortest stretch of the circle that covers all values by leaving out the largest gap
// between neighbours. The values are sorted in place.
long FindURange(QxStdVector<double>& us, double lo, double hi, double& umin, double& umax)
{
    QX_CHECK(QxFOIsOkay(us));
    Sort(us);
    if (us.size() == 0) {
        // Without any u values both limits are equal, so the window has zero width and is still
        // reported as a success.
        umin = umax = 0.017453292519943295;
        return 1000;
    }
    double const first = us[0];
    double const last = us[us.size() - 1];
    umin = first;
    umax = last;
    // Starts with the gap that runs across the seam, from the last value through hi and lo to the
    // first. If it is the largest, the plain range from first to last stands.
    double largest = (hi - last) + (first - lo);
    for (unsigned int i = 1; i < us.size(); ++i) {
        double const gap = us[i] - us[i - 1];
        if (gap > largest) {
            umin = us[i];
            // The window then crosses the seam, so its end is moved on by one period to stay above
            // its start. For 0.1, 0.3 and 6.0 in 0..2 pi the seam gap is about 0.38 and the
            // largest gap 5.7, which gives 6.0 to about 6.58. The upper limit can thus exceed hi.
            umax = us[i - 1] + 2.0 * s_pi;
            largest = gap;
        }
    }
    return 1000;
}

long FindVRange(QxStdVector<double>& vs, double lo, double hi, double& vmin, double& vmax)
{
    QX_CHECK(QxFOIsOkay(vs));
    Sort(vs);
    // No values give a window of zero width at 0, reported as a success.
    if (vs.size() == 0) {
        vmin = vmax = 0.0;
        return 1000;
    }
    double const first = vs[0];
    double const last = vs[vs.size() - 1];
    if ((hi - last) > (first - lo)) {
        vmin = last;
        vmax = hi;
    } else {
        vmin = lo;
        vmax = first;
    }
    return 1000;
}

// Runs the whole chain from curve to window. Any step can fail, for instance on a curve that
// cannot be evaluated, and RealignSphere then leaves the sphere alone.
long FindSphereLoopBox(QxSpxSphere const* sphere, QxSpxCurve const* curve, double& umin, double& umax,
                       double& vmin, double& vmax)
{
    QxStdVector<point> points;
    QX_CHECK(GetCurveCoordinates(curve, points));
    QxStdVector<double> us, vs;
    QX_CHECK(DropCoordinatesToSphere(sphere, points, us, vs));
    QX_CHECK(FindURange(us, 0.0, 2.0 * s_pi, umin, umax));
    QX_CHECK(FindVRange(vs, -s_pi / 2.0, s_pi / 2.0, vmin, vmax));
    return 1000;
}

long FindTorusLoopBox(QxSpxTorus const* torus, QxSpxCurve const* curve, double& umin, double& umax, double& vmin,
                      double& vmax)
{
    QxStdVector<point> points;
    QX_CHECK(GetCurveCoordinates(curve, points));
    QxStdVector<double> us, vs;
    QX_CHECK(DropCoordinatesToTorus(torus, points, us, vs));
    // A loop across the seam gets a umax above 2 pi, so callers must not assume that both limits
    // lie within one period.
    QX_CHECK(FindURange(us, 0.0, 2.0 * s_pi, umin, umax));
    QX_CHECK(FindVRange(vs, -s_pi / 2.0, s_pi / 2.0, vmin, vmax));
    return 1000;
}

// ===========================================================================
// Debug print
// ===========================================================================

void DumpSurface(QxSpxSurface const* surface)
{
    // GetTypeString fills this string, which has to stay alive while printf reads its characters.
    QxStdString text;
    surface->GetTypeString(text);
    std::printf("    %s\n", text.c_str());
}
