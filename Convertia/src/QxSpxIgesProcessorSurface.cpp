// The free-form and swept surface entities of an IGES file as neutral
// surfaces: planes (108), parametric spline surfaces (114), ruled surfaces
// (118), surfaces of revolution (120), tabulated cylinders (122), rational
// B-spline surfaces (128) and offset surfaces (140).

#define QX_IGES_SOURCE "QxSpxIgesProcessor"
#include "QxSpxIgesImportInternal.h"

#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Steps over count parameters one at a time: a single step never moves past
// the end of the record, so a short record leaves the iterator at its end.
long StepOver(QxFFDIterator& iterator, std::uint64_t count)
{
    // Ends at the first step that fails and returns its status, so the caller sees that the record
    // was shorter than expected.
    for (std::uint64_t i = 0; i < count; ++i) {
        long status = iterator++;
        if (status != 1000)
            return status;
    }
    return 1000;
}

// Takes the current value and then moves on, so consecutive calls read consecutive parameters. The
// value is set even when the step's status is not 1000.
long ReadReal(QxFFDIterator& iterator, double& value)
{
    value = iterator.GetReal(0.0);
    return iterator++;
}

} // namespace

// ---------------------------------------------------------------------------
// Plane (108)
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process108(QxStdAutoPtr<QxSpxObject>& object)
{
    // The four coefficients describe the plane a x + b y + c z = d. The form then decides between
    // an unbounded plane with display data (0) and a patch trimmed by a boundary curve (1).
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    QX_CHECK(ReadReal(iterator, a));
    QX_CHECK(ReadReal(iterator, b));
    QX_CHECK(ReadReal(iterator, c));
    QX_CHECK(ReadReal(iterator, d));

    QxStdAutoPtr<QxSpxObject> result(nullptr);
    int const form = p_entry.formNumber;
    if (form == 0) {
        QX_CHECK(iterator++); // the display symbol is not imported
        point p;
        QX_CHECK(ReadPoint(iterator, p));
        QxStdAutoPtr<QxSpxPlane> plane(new QxSpxPlane());
        if (!plane.get())
            return QX_FAIL(1002);
        // The sum g ties the tolerance to the size of the coefficients, so multiplying the whole
        // equation by 10 does not change the outcome. With all three coefficients zero, g is 0,
        // the strict comparison fails, and SetPlane gets the coefficients instead.
        double const g = std::fabs(a) + std::fabs(b) + std::fabs(c);
        if (std::fabs(a * p.x + b * p.y + c * p.z - d) < 0.001 * g) {
            // The display point lies on the plane: keep it as the origin,
            // moved exactly onto the plane.
            double const k = a * a + b * b + c * c;
            // This is the squared length of the normal, by which the next step divides; a value
            // this small gives no usable direction.
            if (k < 1e-10)
                return QX_FAIL(1001);
            // Moves the point along the normal to its foot on the plane. For 2z = 10 and z =
            // 5.0005 the residual 0.001 is below the limit 0.002; t is -0.001 / 4 = -0.00025, and
            // z moves by -0.0005 to 5.
            double const t = (d - a * p.x - b * p.y - c * p.z) / k;
            p.x += t * a;
            p.y += t * b;
            p.z += t * c;
            QX_CHECK(qx_assert2(std::fabs(a * p.x + b * p.y + c * p.z - d) < 1e-8 * g, "QxSpxIgesProcessor",
                                __LINE__, 1005));
            point normal;
            normal.x = a;
            normal.y = b;
            normal.z = c;
            QxCoordinateSystem system;
            QX_CHECK(system.SetSystemNormal(p, normal));
            QX_CHECK(plane->SetPlane(system));
        } else {
            // A display point away from the plane is dropped, and the coefficients alone place the
            // plane.
            QX_CHECK(plane->SetPlane(a, b, c, d));
        }
        double size = 0.0;
        QX_CHECK(ReadReal(iterator, size));
        QxSpxPlaneDisplaySize* display = new QxSpxPlaneDisplaySize();
        if (!display)
            return QX_FAIL(1002);
        long status = display->SetPlaneDisplaySize(size);
        if (status != 1000) {
            // No owner has taken the display attribute yet, so it is deleted here; after
            // AddAttribute it goes with the plane.
            delete display;
            return QX_FAIL(status);
        }
        plane->AddAttribute(display);
        result.reset(plane.release());
    } else if (form == 1) {
        int const boundaryDE = iterator.GetPointer(0);
        QX_CHECK(iterator++);
        QxStdAutoPtr<QxSpxCurve> boundary(nullptr);
        // The boundary is made before the surface because its bounding box sets how far the patch
        // has to reach.
        QX_CHECK(p_context.Process(static_cast<unsigned int>(boundaryDE), boundary));
        minmaxbox box;
        QX_CHECK(boundary->GetMinMaxBox(box));
        surface* record = nullptr;
        QX_CHECK(MakeRawSurface(record));
        if (N_igs108(a, b, c, d, &box, record, p_stack))
            return QX_SPX_FAIL();
        QxStdAutoPtr<QxSpxSurface> patch(new QxSpxSURFACE(record, p_stack));
        if (!patch.get())
            return QX_FAIL(1002);
        QxSpxTrimLoop* loop = nullptr;
        QX_CHECK(MakeTrimLoop(boundary.get(), nullptr, 2, true, loop));
        // Ownership moves in stages: the loop has taken the curve, and the trimmed surface takes
        // first the patch and then the loop. Each holder is released only after the step that
        // takes over its object has succeeded.
        boundary.release();
        QxStdAutoPtr<QxSpxTrimLoop> loopHolder(loop);
        QxStdAutoPtr<QxSpxTrimmedSurface> trimmed(new QxSpxTrimmedSurface(patch.get(), true));
        if (!trimmed.get())
            return QX_FAIL(1002);
        patch.release();
        QX_CHECK(trimmed->AddOuterTrimLoop(loop, true));
        loopHolder.release();
        // Nothing here uses these values, but the iterator must pass them so that QxIgesFinish
        // starts at the trailing pointers.
        QX_CHECK(StepOver(iterator, 4)); // display point and size
        result.reset(trimmed.release());
    } else {
        // Planes of form -1 end here too when they are processed by themselves. Process402Form9
        // reads their boundary pointers directly and so does not come this way.
        char text[96];
        std::snprintf(text, sizeof text, "Don't know how to handle plane form %d", form);
        QxAbstractMessageLogger* logger = p_context.GetLogger();
        if (logger)
            QX_CHECK(logger->Send(QX_MESSAGE_ERROR, text));
        return QX_FAIL(1001);
    }
    return QxIgesFinish(*this, iterator, result, object);
}

// ---------------------------------------------------------------------------
// Parametric spline surface (114)
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process114(QxStdAutoPtr<QxSpxObject>& object)
{
    // The record holds the u and v break points and then 48 coefficients for each patch, with one
    // extra patch closing each row and one extra row closing the whole. Only the real patches are
    // kept.
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    QX_CHECK(StepOver(iterator, 2)); // spline and patch types
    int const m = iterator.GetInteger(0);
    QX_CHECK(iterator++);
    int const n = iterator.GetInteger(0);
    QX_CHECK(iterator++);
    // Zero is refused along with negative counts, since the array bounds below are formed from m -
    // 1 and n - 1.
    if (m <= 0 || n <= 0)
        return QX_FAIL(1001);
    std::uint64_t const mu = static_cast<std::uint64_t>(m);
    std::uint64_t const mv = static_cast<std::uint64_t>(n);
    // Break points, then every patch row up to the last patch read (the
    // closing patch of each row and the closing row are only stepped over).
    std::uint64_t const needed = (mu + 1) + (mv + 1) + 48 * ((mu - 1) * (mv + 1) + mv);
    if (!QxIgesValuesLeft(iterator, p_parameters, needed))
        return QX_FAIL(1001);

    QxSpxStack local;
    // The allocators take the highest index, not the number of elements: m gives room for m + 1
    // break points, and 47 for 48 coefficients.
    double* uBreaks = S_getr1d(m, local());
    double* vBreaks = S_getr1d(n, local());
    double*** coefficients = S_getr3d(m - 1, n - 1, 47, local());
    if (!uBreaks || !vBreaks || !coefficients)
        return QX_FAIL(1002);
    for (int i = 0; i <= m; ++i)
        QX_CHECK(ReadReal(iterator, uBreaks[i]));
    for (int j = 0; j <= n; ++j)
        QX_CHECK(ReadReal(iterator, vBreaks[j]));
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < 48; ++k)
                QX_CHECK(ReadReal(iterator, coefficients[i][j][k]));
        // Passes the closing patch of this row; without it the next row would begin 48 values too
        // early.
        QX_CHECK(StepOver(iterator, 48));
    }
    // The closing row has n + 1 patches, as its own closing patch is part of it.
    QX_CHECK(StepOver(iterator, 48 * (mv + 1)));

    surface* record = nullptr;
    QX_CHECK(MakeRawSurface(record));
    // The pointer to the first coefficient stands for the whole array, which relies on S_getr3d
    // laying all patches out in one block, with j running faster than i.
    if (N_igs114(m, n, uBreaks, vBreaks, coefficients[0][0], record, p_stack))
        return QX_SPX_FAIL();
    // The converted surface is reworked in place with the import tolerance: the same record is
    // both input and output. It lives on p_stack, not on the local stack, because the finished
    // object goes on using it.
    if (N_toosra(record, p_context.GetTolerance(), 3, record, p_stack))
        return QX_SPX_FAIL();
    QxStdAutoPtr<QxSpxObject> result(new QxSpxSURFACE(record, p_stack));
    if (!result.get())
        return QX_FAIL(1002);
    return QxIgesFinish(*this, iterator, result, object);
}

// ---------------------------------------------------------------------------
// Ruled surface (118), surface of revolution (120), tabulated cylinder (122)
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process118(QxStdAutoPtr<QxSpxObject>& object)
{
    // All parameters up to the direction flag are read before the two curves are requested. Either
    // curve failing fails the surface, as there is nothing to rule between.
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    int const firstDE = iterator.GetPointer(0);
    QX_CHECK(iterator++);
    int const secondDE = iterator.GetPointer(0);
    QX_CHECK(iterator++);
    int const directionFlag = iterator.GetInteger(0);
    QX_CHECK(iterator++);
    QxStdAutoPtr<QxSpxCurve> first(nullptr);
    QX_CHECK(p_context.Process(static_cast<unsigned int>(firstDE), first));
    QxStdAutoPtr<QxSpxCurve> second(nullptr);
    QX_CHECK(p_context.Process(static_cast<unsigned int>(secondDE), second));
    QxStdAutoPtr<QxSpxRuledSurface> ruled(new QxSpxRuledSurface());
    if (!ruled.get())
        return QX_FAIL(1002);
    // Create gets bare pointers; both curves stay with their holders and are freed when this
    // method returns. The form number and the direction flag are passed on unchecked.
    QX_CHECK(ruled->Create(first.get(), second.get(), static_cast<unsigned int>(p_entry.formNumber),
                           static_cast<unsigned int>(directionFlag)));
    // The flag is not used, but stepping over it puts the iterator on the trailing pointers that
    // QxIgesFinish reads.
    QX_CHECK(iterator++); // the developable flag
    return QxIgesFinish(*this, iterator, ruled, object);
}

long QxSpxIgesProcessor::Process120(QxStdAutoPtr<QxSpxObject>& object)
{
    // Both curves come through the context, so the axis may be given by whatever entity the
    // context can turn into a curve. The angles go to Create just as the file gives them, with
    // neither order nor range checked here.
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    int const axisDE = iterator.GetPointer(0);
    QX_CHECK(iterator++);
    int const generatrixDE = iterator.GetPointer(0);
    QX_CHECK(iterator++);
    double startAngle = 0.0, endAngle = 0.0;
    QX_CHECK(ReadReal(iterator, startAngle));
    QX_CHECK(ReadReal(iterator, endAngle));
    QxStdAutoPtr<QxSpxCurve> axis(nullptr);
    QX_CHECK(p_context.Process(static_cast<unsigned int>(axisDE), axis));
    QxStdAutoPtr<QxSpxCurve> generatrix(nullptr);
    QX_CHECK(p_context.Process(static_cast<unsigned int>(generatrixDE), generatrix));
    QxStdAutoPtr<QxSpxSurfaceOfRevolution> revolved(new QxSpxSurfaceOfRevolution());
    if (!revolved.get())
        return QX_FAIL(1002);
    QX_CHECK(revolved->Create(axis.get(), generatrix.get(), startAngle, endAngle));
    return QxIgesFinish(*this, iterator, revolved, object);
}

long QxSpxIgesProcessor::Process122(QxStdAutoPtr<QxSpxObject>& object)
{
    // The end point is read before the directrix is requested, so the iterator already stands
    // behind the last parameter of this entity when the surface is finished.
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    int const directrixDE = iterator.GetPointer(0);
    QX_CHECK(iterator++);
    point endPoint;
    QX_CHECK(ReadPoint(iterator, endPoint));
    QxStdAutoPtr<QxSpxCurve> directrix(nullptr);
    QX_CHECK(p_context.Process(static_cast<unsigned int>(directrixDE), directrix));
    QxStdAutoPtr<QxSpxTabulatedCylinder> cylinder(new QxSpxTabulatedCylinder());
    if (!cylinder.get())
        return QX_FAIL(1002);
    QX_CHECK(cylinder->CreatePoint(directrix.get(), endPoint));
    return QxIgesFinish(*this, iterator, cylinder, object);
}

// ---------------------------------------------------------------------------
// Rational B-spline surface (128)
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process128(QxStdAutoPtr<QxSpxObject>& object)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    // k1 and k2 are the highest control point indices and m1 and m2 the degrees, so there are k1 +
    // 1 by k2 + 1 control points.
    int const k1 = iterator.GetInteger(0);
    QX_CHECK(iterator++);
    int const k2 = iterator.GetInteger(0);
    QX_CHECK(iterator++);
    int const m1 = iterator.GetInteger(0);
    QX_CHECK(iterator++);
    int const m2 = iterator.GetInteger(0);
    QX_CHECK(iterator++);
    // Zero would mean a single control point or a constant in that direction, neither of which
    // spans a surface.
    if (k1 <= 0 || k2 <= 0 || m1 <= 0 || m2 <= 0)
        return QX_FAIL(1001);
    QX_CHECK(StepOver(iterator, 2)); // closed in u and v
    int polynomial = iterator.GetInteger(0);
    QX_CHECK(iterator++);
    QX_CHECK(StepOver(iterator, 2)); // periodic in u and v
    // Clearing the flag makes the weights below come from the file instead of being set to 1.
    if (p_context.ShouldWeTreatAllBSplinesAsNurbs())
        polynomial = 0;

    std::uint64_t const nu = static_cast<std::uint64_t>(k1) + 1;
    std::uint64_t const nv = static_cast<std::uint64_t>(k2) + 1;
    // A direction has as many knots as control points plus degree plus one. With k1 = 5 and m1 = 3
    // that is 10 knots. The sums are formed in 64 bits because they could exceed an int.
    std::uint64_t const uKnotCount = static_cast<std::uint64_t>(k1) + static_cast<std::uint64_t>(m1) + 2;
    std::uint64_t const vKnotCount = static_cast<std::uint64_t>(k2) + static_cast<std::uint64_t>(m2) + 2;
    // Knots, weights and control points must be present; from here on every
    // size fits an int because the record holds at least that many values.
    if (!QxIgesValuesLeft(iterator, p_parameters, uKnotCount + vKnotCount + 4 * nu * nv))
        return QX_FAIL(1001);

    QxSpxStack local;
    // The allocators want the highest index, hence the count less one for the knots and plain k1
    // and k2 for the grids. These arrays only feed the conversion and end with the local stack.
    double* uKnots = S_getr1d(static_cast<int>(uKnotCount) - 1, local());
    double* vKnots = S_getr1d(static_cast<int>(vKnotCount) - 1, local());
    double** weights = S_getr2d(k1, k2, local());
    point** poles = S_getp2d(k1, k2, local());
    if (!uKnots || !vKnots || !weights || !poles)
        return QX_FAIL(1002);
    for (std::uint64_t i = 0; i < uKnotCount; ++i)
        QX_CHECK(ReadReal(iterator, uKnots[i]));
    for (std::uint64_t i = 0; i < vKnotCount; ++i)
        QX_CHECK(ReadReal(iterator, vKnots[i]));
    // In the file the u index runs fastest, so j is the outer loop although the arrays are indexed
    // [i][j]. Swapping the loops would transpose the grid; the control points below follow the
    // same order.
    for (int j = 0; j <= k2; ++j)
        for (int i = 0; i <= k1; ++i) {
            if (polynomial != 0) {
                weights[i][j] = 1.0;
                // The record holds weights even for a polynomial surface, so each one must still
                // be stepped over to reach the control points.
                QX_CHECK(iterator++);
            } else {
                QX_CHECK(ReadReal(iterator, weights[i][j]));
            }
        }
    QX_CHECK(NormalizeWeightsIfOutOfRange(weights, static_cast<unsigned int>(nu), static_cast<unsigned int>(nv)));
    for (int j = 0; j <= k2; ++j)
        for (int i = 0; i <= k1; ++i)
            QX_CHECK(ReadPoint(iterator, poles[i][j]));

    double uRange[2];
    double vRange[2];
    if (!p_context.ShouldIgnore128TrimmingInfo()) {
        QX_CHECK(ReadReal(iterator, uRange[0]));
        QX_CHECK(ReadReal(iterator, uRange[1]));
        // Fits the window to the knots in place; it runs before the test for an empty window
        // because fitting may be what empties it.
        AdjustParametersToKnotVector(static_cast<unsigned int>(m1), static_cast<unsigned int>(uKnotCount), uKnots,
                                     uRange[0], uRange[1]);
        QX_CHECK(ReadReal(iterator, vRange[0]));
        QX_CHECK(ReadReal(iterator, vRange[1]));
        AdjustParametersToKnotVector(static_cast<unsigned int>(m2), static_cast<unsigned int>(vKnotCount), vKnots,
                                     vRange[0], vRange[1]);
        // A window that is empty once fitted (reversed, or wholly outside
        // the knots, as some writers give it) describes no surface at all:
        // that direction keeps its whole domain rather than losing the
        // surface.
        if (!(uRange[0] < uRange[1])) {
            // The valid domain runs from the knot at the degree to the knot behind the last
            // control point index. With k1 = 5 and m1 = 3 it lies between uKnots[3] and uKnots[6]
            // of the knots 0 to 9.
            uRange[0] = uKnots[m1];
            uRange[1] = uKnots[k1 + 1];
        }
        if (!(vRange[0] < vRange[1])) {
            vRange[0] = vKnots[m2];
            vRange[1] = vKnots[k2 + 1];
        }
    } else {
        // The window values are still there: step over them so that the
        // trailing pointer lists are read from their own place.
        QX_CHECK(StepOver(iterator, 4));
        // The whole domain; an unclamped knot vector's outer knots lie
        // outside it and would be refused.
        uRange[0] = uKnots[m1];
        uRange[1] = uKnots[k1 + 1];
        vRange[0] = vKnots[m2];
        vRange[1] = vKnots[k2 + 1];
    }

    surface* record = nullptr;
    QX_CHECK(MakeRawSurface(record));
    if (N_igs128(k1, k2, static_cast<short>(m1), static_cast<short>(m2), uKnots, vKnots, weights, poles, uRange,
                 vRange, record, p_stack))
        return QX_SPX_FAIL();
    // A window inside the knots leaves the knots outside it in the file; the
    // whole surface goes with the cut one, so that a writer can give the
    // file's surface back instead of a smaller one.
    surface* whole = nullptr;
    double const wholeU[2] = {uKnots[m1], uKnots[k1 + 1]};
    double const wholeV[2] = {vKnots[m2], vKnots[k2 + 1]};
    // Exact comparison is enough here, because a window that fell back to the whole domain was
    // copied from these same knots. With a domain of 0 to 1, a window of 0.2 to 0.8 leads to a
    // second surface, while one of 0 to 1 leaves whole null.
    if (uRange[0] != wholeU[0] || uRange[1] != wholeU[1] || vRange[0] != wholeV[0] || vRange[1] != wholeV[1]) {
        QX_CHECK(MakeRawSurface(whole));
        if (N_igs128(k1, k2, static_cast<short>(m1), static_cast<short>(m2), uKnots, vKnots, weights, poles, wholeU,
                     wholeV, whole, p_stack))
            return QX_SPX_FAIL();
    }
    // The typed pointer is kept only for SetWholeSurface below; result owns the object from the
    // next line on. Both records are on p_stack, so they outlast the local arrays they were made
    // from.
    QxSpxSURFACE* made = new QxSpxSURFACE(record, p_stack);
    QxStdAutoPtr<QxSpxObject> result(made);
    if (!result.get())
        return QX_FAIL(1002);
    made->SetWholeSurface(whole);
    return QxIgesFinish(*this, iterator, result, object);
}

// ---------------------------------------------------------------------------
// Offset surface (140)
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process140(QxStdAutoPtr<QxSpxObject>& object)
{
    // The vector and the distance are passed to Create as read, without normalizing or checking
    // them here.
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    double nx = 0.0, ny = 0.0, nz = 0.0, distance = 0.0;
    QX_CHECK(ReadReal(iterator, nx));
    QX_CHECK(ReadReal(iterator, ny));
    QX_CHECK(ReadReal(iterator, nz));
    QX_CHECK(ReadReal(iterator, distance));
    int const baseDE = iterator.GetPointer(0);
    QX_CHECK(iterator++);
    QxStdAutoPtr<QxSpxSurface> base(nullptr);
    // The base may be any entity that the context can deliver as a surface. If it cannot be made,
    // the offset fails with it.
    QX_CHECK(p_context.Process(static_cast<unsigned int>(baseDE), base));
    QxStdAutoPtr<QxSpxOffsetSurface> offset(new QxSpxOffsetSurface());
    if (!offset.get())
        return QX_FAIL(1002);
    // The base stays with its holder and is freed on return, whether or not Create succeeds.
    QX_CHECK(offset->Create(base.get(), nx, ny, nz, distance));
    return QxIgesFinish(*this, iterator, offset, object);
}
