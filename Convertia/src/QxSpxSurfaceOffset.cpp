/*
 * Shifts a base surface along its unit normal by a signed distance and serves the result as a
 * surface. The object owns a copy of the base and derives its answers from it: boxes grow by the
 * distance, points move along the cross product of the base derivatives, and the parameter range
 * is the base's. MakeNurbs converts the base, asks N_apposs_memory_needed what the approximation
 * would cost, and runs N_apposs only within the limit. Reading has two stages: the tag function at
 * the end makes an empty object, then UnSerialize fills it through one of the Create forms.
 */
#include "QxSpxSurface.h"
#include "QxSpxSurfaceInternal.h"
#include "QxSpxTagRegistration.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

// The offset surface and the estimate of what its NURBS approximation costs.
// Reports go out under the surface family's name.

namespace {

// The offset approximation is refused beyond this many workspace bytes.
unsigned long long const s_offsetMemoryLimit = 64000000ULL;

// The amount is expected to be zero or more, since a negative one would shrink the box; the
// callers here pass the absolute distance for that reason.
void my_GrowBox(minmaxbox& box, double by)
{
    box.xmin -= by;
    box.ymin -= by;
    box.zmin -= by;
    box.xmax += by;
    box.ymax += by;
    box.zmax += by;
}

long my_ReadNumber(QxLowLevelAsciiReader& reader, double& value)
{
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadDouble(value));
    return 1000;
}

long my_ReadNumber(QxLowLevelAsciiReader& reader, int& value)
{
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadInt(value));
    return 1000;
}

} // namespace

// ===========================================================================
// Offset surface
// ===========================================================================

QxSpxOffsetSurface::QxSpxOffsetSurface()
    : base(nullptr), normalExplicit(false), normalX(DBL_MAX), normalY(DBL_MAX), normalZ(DBL_MAX),
      distance(DBL_MAX)
{
}

QxSpxOffsetSurface::~QxSpxOffsetSurface() {}

// The base is copied, so the caller keeps its own surface. The copy is complete before the old
// base is replaced, which leaves the object unchanged when copying fails.
long QxSpxOffsetSurface::Create(QxSpxSurface* surface, double d)
{
    if (!surface)
        return QX_FAIL(1001);
    QxSpxSurface* copy = nullptr;
    QX_CHECK(surface->MakeCopy(copy));
    base.reset(copy);
    normalExplicit = false;
    normalX = normalY = normalZ = 0.0;
    distance = d;
    return 1000;
}

// Same ownership as the form above, but the given normal is stored and flagged as explicit, so
// that Serialize and MakeCopy carry it along.
long QxSpxOffsetSurface::Create(QxSpxSurface* surface, double nx, double ny, double nz, double d)
{
    if (!surface)
        return QX_FAIL(1001);
    QxSpxSurface* copy = nullptr;
    QX_CHECK(surface->MakeCopy(copy));
    base.reset(copy);
    normalExplicit = true;
    normalX = nx;
    normalY = ny;
    normalZ = nz;
    distance = d;
    return 1000;
}

// An offset point lies |distance| away from its base point, so no coordinate can move further than
// that. A base box with x from 0 to 10 and a distance of -2 gives x from -2 to 12.
long QxSpxOffsetSurface::GetMinMaxBox(minmaxbox& box) const
{
    QX_NEED_BASE();
    QX_CHECK(base->GetMinMaxBox(box));
    my_GrowBox(box, std::fabs(distance));
    return 1000;
}

// The distance scales with the matrix, which must scale uniformly. Both the
// scale and the moved base are found before anything is committed, so a
// refused matrix leaves the surface as it was.
long QxSpxOffsetSurface::Transform(rmatrix const* matrix)
{
    QX_NEED_BASE();
    QxCoordinateSystem standard;
    QX_CHECK(standard.SetStandardGlobalSystem());
    double scale = 1.0;
    QX_CHECK(standard.Transform(matrix, scale));
    QxSpxSurface* moved = nullptr;
    QX_CHECK(base->MakeCopy(moved));
    // The holder frees the moved copy if its transformation fails; the member base is replaced
    // only after that step.
    QxStdAutoPtr<QxSpxSurface> movedHolder(moved);
    QX_CHECK(moved->Transform(matrix));
    base.reset(movedHolder.release());
    // With a uniform scale of 2, a distance of 5 becomes 10, and its sign still selects the same
    // side of the base.
    distance *= scale;
    return 1000;
}

// Writes the tag line, the base, then one line that starts with a flag: 1 is followed by the
// normal and the distance, 0 by the distance alone. UnSerialize depends on this order.
long QxSpxOffsetSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxOffsetSurface\n"));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(base.get()), output));
    char line[160];
    if (normalExplicit)
        std::snprintf(line, sizeof line, "1 %.15g %.15g %.15g %.15g\n", normalX, normalY, normalZ, distance);
    else
        std::snprintf(line, sizeof line, "0 %.15g\n", distance);
    QX_CHECK(QxPutText(output, line));
    return 1000;
}

// Starts at the base, not at the tag line. Both Create calls copy the surface just read, so the
// local holder still owns the original and frees it on return.
long QxSpxOffsetSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    QX_CHECK(::UnSerialize(reader, workspace, read));
    // An offset of nothing would answer every later call with the missing
    // base; it is refused here.
    if (!read.get())
        return QX_FAIL(1001);
    int flag = 0;
    QX_CHECK(my_ReadNumber(reader, flag));
    if (flag != 0) {
        double nx = 0, ny = 0, nz = 0, d = 0;
        QX_CHECK(my_ReadNumber(reader, nx));
        QX_CHECK(my_ReadNumber(reader, ny));
        QX_CHECK(my_ReadNumber(reader, nz));
        QX_CHECK(my_ReadNumber(reader, d));
        QX_CHECK(Create(read.get(), nx, ny, nz, d));
    } else {
        double d = 0;
        QX_CHECK(my_ReadNumber(reader, d));
        QX_CHECK(Create(read.get(), d));
    }
    return 1000;
}

int QxSpxOffsetSurface::GetMinorType() const { return 13; }

// The sign of the distance picks the prefix; a distance of zero reads as a plain "offset".
long QxSpxOffsetSurface::GetTypeString(QxStdString& text) const
{
    QX_NEED_BASE();
    QxStdString inner;
    QX_CHECK(base->GetTypeString(inner));
    text = (distance < 0.0) ? "negative offset " : "offset ";
    text += inner;
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxOffsetSurface::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    QX_NEED_BASE();
    QX_CHECK(base->GetParameterRange(u0, u1, v0, v1));
    return 1000;
}

// Being able to evaluate points on the base is not enough: Evaluate builds the normal from the
// base's first derivatives.
bool QxSpxOffsetSurface::CanEvaluate() const { return base.get() && base->CanEvaluateDeriv(); }

long QxSpxOffsetSurface::Evaluate(double u, double v, point& result) const
{
    QX_NEED_BASE();
    point p;
    QX_CHECK(base->Evaluate(u, v, p));
    point su, sv, suv;
    QX_CHECK(base->EvaluateDeriv(u, v, su, sv, suv));
    point n;
    // The order su, sv fixes which side a positive distance goes to; swapping them would turn the
    // surface over. With su = (2,0,0) and sv = (0,3,0) the product is (0,0,6), which becomes
    // (0,0,1), so a distance of -1.5 lowers z by 1.5.
    G_veccro(su, sv, &n);
    QX_SPX(G_vecnip(&n));
    result.x = p.x + distance * n.x;
    result.y = p.y + distance * n.y;
    result.z = p.z + distance * n.z;
    return 1000;
}

bool QxSpxOffsetSurface::NurbsParameterizationCorrect() const { return false; }
bool QxSpxOffsetSurface::CanCorrectForNurbsParameterization() const { return false; }

bool QxSpxOffsetSurface::IsInfinite() const { return base.get() && base->IsInfinite(); }

// The base has to reach past the box by the distance, or the offset of its edge could end inside
// the box. The growth is done on a copy, so the caller's box stays as it is.
long QxSpxOffsetSurface::BoundInfinite(minmaxbox const* box)
{
    QX_NEED_BASE();
    if (!box)
        return QX_FAIL(1001);
    minmaxbox grown = *box;
    my_GrowBox(grown, std::fabs(distance));
    QX_CHECK(base->BoundInfinite(&grown));
    return 1000;
}

// Offset and base share their parameters, so the limits pass through without any correction for
// the distance.
long QxSpxOffsetSurface::BoundInfinite(double u0, double u1, double v0, double v1)
{
    QX_NEED_BASE();
    QX_CHECK(base->BoundInfinite(u0, u1, v0, v1));
    return 1000;
}

long QxSpxOffsetSurface::MakeCopy(QxSpxSurface*& copy) const
{
    QX_NEED_BASE();
    QxSpxOffsetSurface* made = new QxSpxOffsetSurface;
    if (!made)
        return QX_FAIL(1002);
    QxStdAutoPtr<QxSpxOffsetSurface> holder(made);
    if (normalExplicit)
        QX_CHECK(made->Create(base.get(), normalX, normalY, normalZ, distance));
    else
        QX_CHECK(made->Create(base.get(), distance));
    QX_CHECK(made->MimicAttributes(this));
    copy = holder.release();
    return 1000;
}

// The NURBS form of the base is built on the local stack, while the returned surface is made on
// the caller's workspace and so outlives this call.
long QxSpxOffsetSurface::MakeNurbs(stacks* workspace, double tolerance, surface*& result) const
{
    QX_NEED_BASE();
    QxSpxStack local;
    surface* nurbs = nullptr;
    QX_CHECK(base->MakeNurbs(local(), tolerance, nurbs));
    short du = 0, dv = 0;
    U_surdeg(nurbs, &du, &dv);
    // Degree 1 is raised to 2 in either direction, so a bilinear base is approximated with degrees
    // 2 and 2. The estimate below gets the same degrees as N_apposs, otherwise it would describe a
    // different approximation.
    if (du <= 1)
        du = 2;
    if (dv <= 1)
        dv = 2;
    unsigned int bytes = 0;
    QX_CHECK(N_apposs_memory_needed(nurbs, distance, du, dv, tolerance, tolerance, bytes));
    // The check comes before anything is allocated on the caller's workspace; an estimate of
    // exactly the limit still passes.
    if (bytes > s_offsetMemoryLimit)
        return QX_FAIL(2324);
    surface* made = nullptr;
    QX_CHECK(MakeRawSurface(workspace, made));
    QX_SPX(N_apposs(nurbs, distance, du, dv, 4, tolerance, tolerance, made, workspace));
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    U_surpar(nurbs, &u0, &u1, &v0, &v1);
    // Puts the knots of the approximation on the range of the base's NURBS form, so that both run
    // over the same parameters.
    QX_SPX(U_surkts(made, u0, u1, v0, v1, 3));
    result = made;
    return 1000;
}

long QxSpxOffsetSurface::IsClosed(bool& closedU, bool& closedV) const
{
    QX_NEED_BASE();
    QX_CHECK(base->IsClosed(closedU, closedV));
    return 1000;
}

// ===========================================================================
// Memory estimate of the offset approximation
// ===========================================================================

// Summed in 64 bits: the row and column counts come from the file's geometry
// and their products can pass 32 bits long before the limit check. An answer
// beyond what the byte count can hold is given as its largest value, which is
// far above the limit.
long N_apposs_memory_needed(surface* record, double d, short du, short dv, double typeTolerance,
                            double densityTolerance, unsigned int& bytes)
{
    // Paths that return success early leave this zero in place, and MakeNurbs then passes its
    // limit check.
    bytes = 0;
    if (!record)
        return QX_FAIL(1001);
    QxSpxStack local;
    short type = 0;
    point vector;
    vector.x = vector.y = vector.z = 0.0;
    QX_SPX(N_surtyp(record, typeTolerance, &type, &vector));
    point zero;
    zero.x = zero.y = zero.z = 0.0;
    bool const vectorIsZero = G_arepos(vector, zero, typeTolerance) == 1;
    if (type == 3 || type == 10 || (type >= 4 && type <= 8 && !vectorIsZero))
        return 1000;

    int ku = 0, kv = 0;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    U_surknt(record, &ku, &knotsU, &kv, &knotsV);
    short firstDegree = 0, secondDegree = 0;
    U_surdeg(record, &firstDegree, &secondDegree);

    double const power = (du == 1 || dv == 1) ? 0.5 : 0.34;
    if (M_chkfop(1.0, densityTolerance, 4) != 0)
        return 1000;
    // Tightening the tolerance raises the density: 0.01 with both degrees 2 gives 100 to the power
    // 0.34, about 4.79. MakeNurbs passes degrees of at least 2 and therefore gets this exponent,
    // not 0.5.
    double const density = std::pow(1.0 / densityTolerance, power);
    double const floorCount = 2.0 * (du > dv ? du : dv);

    surface** patches = nullptr;
    int lastI = -1, lastJ = -1;
    QX_SPX(N_toosdc(record, &patches, &lastI, &lastJ, local()));
    if (!patches || lastI < 0 || lastJ < 0)
        return QX_FAIL(1001);
    int const rowsCount = lastI + 1;
    int const columnsCount = lastJ + 1;

    unsigned long long total = 0;
    // The workspace sizes are last indices.
    int** counts = S_geti2d(lastI, lastJ, local());
    int* rows = S_geti1d(lastI, local());
    int* columns = S_geti1d(lastJ, local());
    if (!counts || !rows || !columns)
        return QX_FAIL(1002);
    // The leading 4ULL makes the whole product run in 64 bits; multiplying the two int counts
    // first could overflow.
    total += 4ULL * rowsCount * columnsCount;
    total += 4ULL * rowsCount;
    total += 4ULL * columnsCount;

    for (int i = 0; i < rowsCount; ++i)
        for (int j = 0; j < columnsCount; ++j) {
            // The patches form one flat array, row after row, with columnsCount entries to a row.
            surface* patch = patches[i * columnsCount + j];
            // Both directions are brought to 0..1 before the bounds are taken, so the counts do
            // not depend on how long a patch's knot span was.
            QX_SPX(U_surkts(patch, 0.0, 1.0, 0.0, 1.0, 3));
            double a = 0, b = 0, c = 0;
            QX_SPX(N_surbod(patch, d, &a, &b, &c));
            double const q = 0.125 * (a + c) + 0.25 * b;
            // The square root counts only where it exceeds floorCount. For a density of 4.79 and
            // degrees 2, floorCount is 4 and gives 20; bounds a = b = c = 100 give q = 50, a root
            // of 7.07 and a count of 34.
            double const wanted = std::ceil(density * std::max(floorCount, std::sqrt(std::max(q, 0.0))));
            // A count beyond an int cannot be approximated anyway; it is held
            // at the largest int so that the estimate stays far above the limit.
            counts[i][j] = wanted >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(wanted);
        }

    // The result is one grid, so a row must take the largest count among its patches, and a column
    // likewise. Counts {20,34} and {20,20} give rows 34 and 20, columns 20 and 34.
    unsigned long long sumRows = 0;
    for (int i = 0; i < rowsCount; ++i) {
        int largest = 0;
        for (int j = 0; j < columnsCount; ++j)
            largest = std::max(largest, counts[i][j]);
        rows[i] = largest;
        sumRows += static_cast<unsigned long long>(largest);
    }
    unsigned long long sumColumns = 0;
    for (int j = 0; j < columnsCount; ++j) {
        int largest = 0;
        for (int i = 0; i < rowsCount; ++i)
            largest = std::max(largest, counts[i][j]);
        columns[j] = largest;
        sumColumns += static_cast<unsigned long long>(largest);
    }

    double const product = (static_cast<double>(sumRows) + 1.0) * (static_cast<double>(sumColumns) + 1.0);
    // Larger grids are scaled down in both directions by the same factor. Sums of 199 and 199 give
    // a product of 40000 and f = 0.5, so a count of 199 becomes 99. The sums are rebuilt because
    // truncation and the degree minimum change the counts.
    if (product > 10000.0) {
        double const f = std::sqrt(10000.0 / product);
        sumRows = 0;
        for (int i = 0; i < rowsCount; ++i) {
            int scaled = static_cast<int>(rows[i] * f);
            // No patch may fall below the record's own degree: with degree 3, a count of 3 scaled
            // to 1 goes back to 3. The product can therefore stay above 10000 when there are many
            // patches.
            if (scaled < firstDegree)
                scaled = firstDegree;
            rows[i] = scaled;
            sumRows += static_cast<unsigned long long>(scaled);
        }
        sumColumns = 0;
        for (int j = 0; j < columnsCount; ++j) {
            int scaled = static_cast<int>(columns[j] * f);
            if (scaled < secondDegree)
                scaled = secondDegree;
            columns[j] = scaled;
            sumColumns += static_cast<unsigned long long>(scaled);
        }
    }

    // One patch with both sums at 99 gives 800 + 800 + 100 * 4800, and with the 12 bytes counted
    // earlier 481612 in total.
    total += 8ULL * sumRows + 8ULL;
    total += 8ULL * sumColumns + 8ULL;
    total += (sumColumns + 1ULL) * (48ULL * sumRows + 48ULL);
    bytes = total > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(total);
    return 1000;
}

// ===========================================================================
// Reading: the offset tag
// ===========================================================================

static long my_MakeOffsetOfTag(QxStdString const& tag, stacks*, QxSpxObject*& object)
{
    // A foreign tag returns 1001 without QX_FAIL and leaves the object null, unlike a failed
    // allocation, which is reported.
    object = nullptr;
    if (tag == "QxSpxOffsetSurface")
        object = new QxSpxOffsetSurface;
    else
        return 1001;
    if (!object)
        return QX_FAIL(1002);
    return 1000;
}

// Constructed during static initialization; this object is what connects the tag function above
// with reading.
static QxSpxTagRegistration<&my_MakeOffsetOfTag> s_offsetTags;
