/*
 * Keeps an N-sided patch as a list of owned sides and builds the NURBS surface swept by adding two
 * curves. A side holds copies of a model curve, a parameter curve and the adjacent surface; the
 * patch works out its box, transformation and copy by going through its sides, and refuses
 * requests for a parameter range or a NURBS form. MakeSumSurface is independent of the patch: it
 * converts both curves exactly, combines their control points into a grid, and has
 * my_MakeBSplineSurface write that grid into a record on the caller's workspace.
 */
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"
#include "QxSpxSurfaceInternal.h"

#include <cfloat>
#include <cmath>
#include <new>

// The N-sided patch, kept as its definition (its sides), and the NURBS form
// of a sum surface C1(u) + C2(v) - C2(start). Reports go out under the
// surface family's name.

namespace {

// The total must already hold a real box, since it takes part in the comparison. Where one operand
// is NaN, fmin and fmax return the other one.
void my_AccumulateBoxes(minmaxbox& total, minmaxbox const& box)
{
    total.xmin = std::fmin(total.xmin, box.xmin);
    total.ymin = std::fmin(total.ymin, box.ymin);
    total.zmin = std::fmin(total.zmin, box.zmin);
    total.xmax = std::fmax(total.xmax, box.xmax);
    total.ymax = std::fmax(total.ymax, box.ymax);
    total.zmax = std::fmax(total.zmax, box.zmax);
}

} // namespace

// ===========================================================================
// Patch side
// ===========================================================================

QxSpxPatchSide::QxSpxPatchSide() : curve(nullptr), uvCurve(nullptr), adjacent(nullptr) {}
QxSpxPatchSide::~QxSpxPatchSide() {}

// All three parts are required and copied, so the caller keeps its objects. They are replaced one
// after another, which means a failure can leave the side partly filled; AddSide gives up such a
// side instead of appending it.
long QxSpxPatchSide::Set(QxSpxCurve const* modelCurve, QxSpxCurve const* parameterCurve, QxSpxSurface const* surface)
{
    if (!modelCurve || !parameterCurve || !surface)
        return QX_FAIL(1001);
    QxSpxCurve* curveCopy = nullptr;
    QX_CHECK(modelCurve->MakeCopy(curveCopy));
    curve.reset(curveCopy);
    QxSpxCurve* uvCopy = nullptr;
    QX_CHECK(parameterCurve->MakeCopy(uvCopy));
    uvCurve.reset(uvCopy);
    QxSpxSurface* surfaceCopy = nullptr;
    QX_CHECK(surface->MakeCopy(surfaceCopy));
    adjacent.reset(surfaceCopy);
    return 1000;
}

// The parameter curve stays as it is, because it is given in surface parameters and not in space.
long QxSpxPatchSide::Transform(rmatrix const* matrix)
{
    if (!curve.get() || !adjacent.get())
        return QX_FAIL(1001);
    QX_CHECK(curve->Transform(matrix));
    QX_CHECK(adjacent->Transform(matrix));
    return 1000;
}

// The side contributes its model curve alone; the adjacent surface may extend far beyond the patch
// and would inflate the box.
long QxSpxPatchSide::GetMinMaxBox(minmaxbox& box) const
{
    if (!curve.get())
        return QX_FAIL(1001);
    QX_CHECK(curve->GetMinMaxBox(box));
    return 1000;
}

// The new side is handed to the caller's holder before it is filled, so it is freed with that
// holder even when Set fails. An incomplete source side fails too, as Set refuses null parts.
long QxSpxPatchSide::MakeCopy(QxStdAutoPtr<QxSpxPatchSide>& copy) const
{
    QxSpxPatchSide* made = new (std::nothrow) QxSpxPatchSide;
    if (!made)
        return QX_FAIL(1002);
    copy.reset(made);
    QX_CHECK(made->Set(curve.get(), uvCurve.get(), adjacent.get()));
    return 1000;
}

// ===========================================================================
// N-sided surface
// ===========================================================================

QxSpxNSidedSurface::QxSpxNSidedSurface() {}

// The vector stores plain pointers but owns what they point to, so a side must not be in two
// patches at once; Create copies sides for that reason.
QxSpxNSidedSurface::~QxSpxNSidedSurface()
{
    for (std::uint32_t i = 0; i < sides.size(); ++i)
        delete sides[i];
}

// The side is appended only once it is whole; on a failed append it is freed.
long QxSpxNSidedSurface::AddSide(QxSpxCurve const* modelCurve, QxSpxCurve const* parameterCurve,
                                 QxSpxSurface const* surface)
{
    QxSpxPatchSide* side = new (std::nothrow) QxSpxPatchSide;
    if (!side)
        return QX_FAIL(1002);
    QxStdAutoPtr<QxSpxPatchSide> holder(side);
    QX_CHECK(side->Set(modelCurve, parameterCurve, surface));
    // The holder keeps the side until the vector has confirmed the append. Releasing it earlier
    // would lose the side on failure, and not releasing it at all would free it twice.
    sides.push_back(side);
    QX_CHECK(QxFOIsOkay(sides));
    holder.release();
    return 1000;
}

// Appends to whatever sides exist and does not clear them first, so MakeCopy calls it on a fresh
// object. A null entry stops the loop; the copies appended before it stay in the vector and are
// freed by the destructor.
long QxSpxNSidedSurface::Create(QxStdVector<QxSpxPatchSide*> const& given)
{
    for (std::uint32_t i = 0; i < given.size(); ++i) {
        if (!given[i])
            return QX_FAIL(1001);
        QxStdAutoPtr<QxSpxPatchSide> copy(nullptr);
        QX_CHECK(given[i]->MakeCopy(copy));
        sides.push_back(copy.get());
        QX_CHECK(QxFOIsOkay(sides));
        copy.release();
    }
    return 1000;
}

long QxSpxNSidedSurface::GetMinMaxBox(minmaxbox& box) const
{
    // Without a side there is no box to start from. The first side's box seeds the result, so the
    // caller's box needs no initial values.
    QX_CHECK(qx_assert2(sides.size() > 0, "QxSpxSurface", __LINE__, 1005));
    QX_CHECK(sides[0]->GetMinMaxBox(box));
    for (std::uint32_t i = 1; i < sides.size(); ++i) {
        minmaxbox one;
        QX_CHECK(sides[i]->GetMinMaxBox(one));
        my_AccumulateBoxes(box, one);
    }
    return 1000;
}

long QxSpxNSidedSurface::Transform(rmatrix const* matrix)
{
    for (std::uint32_t i = 0; i < sides.size(); ++i)
        QX_CHECK(sides[i]->Transform(matrix));
    return 1000;
}

int QxSpxNSidedSurface::GetMinorType() const { return 12; }

long QxSpxNSidedSurface::GetTypeString(QxStdString& text) const
{
    text = "N-sided surface";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

// The patch is known by its sides alone and has no u and v of its own; the outputs are left
// untouched.
long QxSpxNSidedSurface::GetParameterRange(double&, double&, double&, double&) const { return QX_FAIL(1001); }

bool QxSpxNSidedSurface::NurbsParameterizationCorrect() const { return false; }

bool QxSpxNSidedSurface::IsInfinite() const { return false; }

long QxSpxNSidedSurface::MakeCopy(QxSpxSurface*& copy) const
{
    QxSpxNSidedSurface* made = new QxSpxNSidedSurface;
    if (!made)
        return QX_FAIL(1002);
    // Until release the holder owns the new patch, so a failure in Create or MimicAttributes frees
    // it together with the sides copied so far.
    QxStdAutoPtr<QxSpxSurface> holder(made);
    QX_CHECK(made->Create(sides));
    QX_CHECK(made->MimicAttributes(this));
    copy = holder.release();
    return 1000;
}

long QxSpxNSidedSurface::MakeNurbs(stacks*, double, surface*&) const { return QX_FAIL(1001); }

long QxSpxNSidedSurface::MakeNurbs(stacks*, double, double, double, double, double, surface*&) const
{
    return QX_FAIL(1001);
}

// ===========================================================================
// Sum surface
// ===========================================================================

void GetEuclidean(cpoint cp, point& result, double& weight)
{
    point e;
    A_euccpt(cp, &e);
    result.x = e.x;
    result.y = e.y;
    // DBL_MAX in z and -DBL_MAX in w act as marks for an absent value here. They become 0 and 1,
    // as using them in sums or products would ruin the grid.
    result.z = (e.z == DBL_MAX) ? 0.0 : e.z;
    weight = (cp.w == -DBL_MAX) ? 1.0 : cp.w;
}

namespace {

// A NURBS surface record on the caller's workspace from a grid of points and
// weights (all weights 1 give a polynomial record), wrapped as a neutral
// NURBS surface.
long my_MakeBSplineSurface(short degreeU, short degreeV, int countU, int countV, point** points, double** weights,
                           double const* knotsU, double const* knotsV, stacks* workspace,
                           QxStdAutoPtr<QxSpxSurface>& result)
{
    if (countU < 1 || countV < 1)
        return QX_FAIL(1001);
    // The comparison with 1.0 is exact, and a single differing weight makes the whole record
    // rational. The outer loop condition ends the search once the inner loop has broken off.
    bool rational = false;
    for (int i = 0; i < countU && !rational; ++i)
        for (int j = 0; j < countV; ++j)
            if (weights[i][j] != 1.0) {
                rational = true;
                break;
            }
    surface* record = nullptr;
    QX_CHECK(MakeRawSurface(workspace, record));
    // These are last indices, not counts: 4 points of degree 3 give 7, which means 8 knots. The
    // copying loops below therefore include the last index.
    int const lastKnotU = countU + degreeU;
    int const lastKnotV = countV + degreeV;
    QX_SPX(U_surchk(record, countU - 1, countV - 1, degreeU, degreeV, lastKnotU, lastKnotV, "MakeSumSurface",
                    workspace));
    cpoint** rows = nullptr;
    double* ku = nullptr;
    double* kv = nullptr;
    // Hands out the record's own arrays, so the loops below fill the surface in place.
    U_surpwu(record, &rows, &ku, &kv);
    if (!rows || !ku || !kv)
        return QX_FAIL(1001);
    for (int i = 0; i < countU; ++i)
        for (int j = 0; j < countV; ++j) {
            if (rational)
                A_weight(points[i][j], weights[i][j], &rows[i][j]);
            else
                A_poicpt(points[i][j], &rows[i][j]);
        }
    for (int k = 0; k <= lastKnotU; ++k)
        ku[k] = knotsU[k];
    for (int k = 0; k <= lastKnotV; ++k)
        kv[k] = knotsV[k];
    QxSpxSURFACE* made = new QxSpxSURFACE(record, workspace);
    if (!made)
        return QX_FAIL(1002);
    result.reset(made);
    return 1000;
}

} // namespace

// The first curve gives the u direction, the second the v direction. At the start of the second
// curve the added part is zero, so the surface runs through the first curve itself.
long MakeSumSurface(stacks* workspace, QxSpxCurve const* first, QxSpxCurve const* second, double tolerance,
                    QxStdAutoPtr<QxSpxSurface>& result)
{
    if (!first || !second)
        return QX_FAIL(1001);
    // Both curves must already run at the parameters of their NURBS form, or the surface would not
    // match first(u) + second(v) at the same u and v.
    if (!first->NurbsParameterizationCorrect() || !second->NurbsParameterizationCorrect())
        return QX_FAIL(1001);
    QxSpxStack local;
    curve* c1 = nullptr;
    curve* c2 = nullptr;
    QX_CHECK(first->MakeSingleNurbs(local(), QxSpxCurveNurbsExact, tolerance, c1));
    QX_CHECK(second->MakeSingleNurbs(local(), QxSpxCurveNurbsExact, tolerance, c2));
    short degree1 = 0, degree2 = 0;
    U_curdeg(c1, &degree1);
    U_curdeg(c2, &degree2);
    int last1 = -1, last2 = -1, lastKnot1 = -1, lastKnot2 = -1;
    cpoint* points1 = nullptr;
    cpoint* points2 = nullptr;
    double* knots1 = nullptr;
    double* knots2 = nullptr;
    U_curpol(c1, &last1, &points1);
    U_curpol(c2, &last2, &points2);
    U_curknt(c1, &lastKnot1, &knots1);
    U_curknt(c2, &lastKnot2, &knots2);
    int const n1 = last1 + 1;
    int const n2 = last2 + 1;
    // The knot counts must fit points and degree, because my_MakeBSplineSurface copies exactly
    // that many knots and would otherwise read past the arrays.
    if (n1 < 1 || n2 < 1 || !points1 || !points2 || !knots1 || !knots2 || lastKnot1 != n1 + degree1 ||
        lastKnot2 != n2 + degree2)
        return QX_FAIL(1001);
    point** grid = S_getp2d(last1, last2, local());
    double** weights = S_getr2d(last1, last2, local());
    if (!grid || !weights)
        return QX_FAIL(1002);
    point start, end;
    QX_CHECK(second->GetEndPoints(start, end));
    for (int i = 0; i < n1; ++i)
        for (int j = 0; j < n2; ++j) {
            point a, b;
            double wa = 1.0, wb = 1.0;
            GetEuclidean(points1[i], a, wa);
            GetEuclidean(points2[j], b, wb);
            // The basis functions of each curve add up to 1, so summing control points gives the
            // sum of the curves exactly. Points (1,0,0) and (0,5,2) with start (0,1,0) give
            // (1,4,2).
            grid[i][j].x = a.x + b.x - start.x;
            grid[i][j].y = a.y + b.y - start.y;
            grid[i][j].z = a.z + b.z - start.z;
            // Multiplied weights keep the two rational bases separable: 0.5 and 0.5 give 0.25.
            // With any other combination the grid would no longer yield the plain sum of both
            // curves.
            weights[i][j] = wa * wb;
        }
    QX_CHECK(my_MakeBSplineSurface(degree1, degree2, n1, n2, grid, weights, knots1, knots2, workspace, result));
    return 1000;
}
