// Reads the parameter record of one curve or point entity and builds the matching object from it.
// A method walks the record front to back with a single iterator, which must stand just behind the
// entity's own values when QxIgesFinish takes it over together with the new object. Simple shapes
// are built straight from the numbers, while polylines and splines are computed by kernel routines
// into a raw curve on p_stack, with their input arrays on a local scratch stack. Composite and
// offset curves go back through p_context to convert the entities they point to. A failing step
// ends the method at once with its error code.
#define QX_IGES_SOURCE "QxSpxIgesProcessor"
#include "QxSpxIgesImportInternal.h"

#include "QxSpxCurve.h"

#include <climits>
#include <cmath>
#include <cstdint>

// The processing of IGES curve and point entities: circular arcs, composite
// curves, conic arcs, copious data, lines, parametric splines, points,
// rational B-spline curves and offset curves.
//
// Counts read from the file size arrays and loops, so every count is held
// against the values the record still has before anything is allocated: a
// damaged or hostile record must fail the entity, never exhaust the memory.

#define QX_SPX(expr)                                                                              \
    do {                                                                                          \
        if ((expr) != 0)                                                                          \
            return QX_SPX_FAIL();                                                                 \
    } while (0)

// Steps over `count` values one at a time, so that the iterator ends just
// behind them even when they are the record's last values.
static long my_Skip(QxFFDIterator& iterator, int count)
{
    for (int i = 0; i < count; ++i)
        QX_CHECK(iterator++);
    // 1000 is the success code. The failures raised here use 1001 for counts or values that do not
    // fit, 1002 for a failed allocation and 2101 for an unknown interpretation flag.
    return 1000;
}

// ---------------------------------------------------------------------------
// 100 circular arc
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process100(QxStdAutoPtr<QxSpxObject>& object)
{
    QxFFDIterator iterator(p_parameters);
    // Value 0 is not part of the shape, so the methods here step over it and start reading at
    // value 1.
    QX_CHECK(iterator++);
    // In IGES order: the z of the arc's plane, then x and y of the centre, the start point and the
    // end point.
    double values[7];
    for (double& value : values) {
        value = iterator.GetReal(0.0);
        QX_CHECK(iterator++);
    }
    QxStdAutoPtr<QxSpxCircle> circle(new QxSpxCircle);
    if (!circle.get())
        return QX_FAIL(1002);
    // The values are set after construction because SetCircle can refuse them; the circle is then
    // freed by its auto pointer and the entity fails.
    QX_CHECK(circle->SetCircle(values[0], values[1], values[2], values[3], values[4], values[5], values[6]));
    return QxIgesFinish(*this, iterator, circle, object);
}

// ---------------------------------------------------------------------------
// 102 composite curve
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process102(QxStdAutoPtr<QxSpxObject>& object)
{
    QxStdAutoPtr<QxSpxCompositeCurve> composite(new QxSpxCompositeCurve);
    if (!composite.get())
        return QX_FAIL(1002);
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    unsigned int const count = iterator.GetUnsignedInteger(0);
    QX_CHECK(iterator++);
    // One pointer per member is needed, so the count itself is the number of values that must be
    // left. A count of 0 passes here and is caught after the loop.
    if (!QxIgesValuesLeft(iterator, p_parameters, count))
        return QX_FAIL(1001);
    for (unsigned int i = 0; i < count; ++i) {
        int const pointer = iterator.GetPointer(0);
        QX_CHECK(iterator++);
        unsigned int de = 0;
        QX_CHECK(QxIgesPointerToDE(pointer, de));
        QxStdAutoPtr<QxSpxCurve> member;
        bool isPoint = false;
        // Converts the member entity, which may itself lead back into this class.
        QX_CHECK(p_context.Process(de, member, isPoint));
        // A composite may list point entities among its curves. They add no segment and are left
        // out.
        if (isPoint)
            continue;
        QX_CHECK(composite->AddCurve(member.get()));
        // Ownership is given up only after AddCurve has succeeded; until then the auto pointer
        // still frees the member on an error return.
        member.release();
    }
    // Reached with nothing added when the count was 0 or when the members were all points.
    if (composite->Begin() == composite->End())
        return QX_FAIL(1001);
    // Has to wait until the last member is in, since a segment's direction can only be judged
    // against its neighbours.
    QX_CHECK(composite->FixupOrientations());
    // Reversed segments do not fail the entity. They only cause a warning, and that only if the
    // context has a logger.
    if (composite->IsOrientationSuspect()) {
        QxAbstractMessageLogger* logger = p_context.GetLogger();
        if (logger)
            QX_CHECK(logger->Send(QX_MESSAGE_WARNING, "Had to reverse segments in composite curve"));
    }
    return QxIgesFinish(*this, iterator, composite, object);
}

// ---------------------------------------------------------------------------
// 104 conic arc
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process104(QxStdAutoPtr<QxSpxObject>& object)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    // In IGES order: the six coefficients A to F of the conic equation, the z of the plane, then x
    // and y of the start point and of the end point.
    double v[11];
    for (double& value : v) {
        value = iterator.GetReal(0.0);
        QX_CHECK(iterator++);
    }
    QxStdAutoPtr<QxSpxObject> made(new QxSpxConic(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]));
    if (!made.get())
        return QX_FAIL(1002);
    return QxIgesFinish(*this, iterator, made, object);
}

// ---------------------------------------------------------------------------
// 106 copious data
// ---------------------------------------------------------------------------

namespace {
// What a copious data entity turns into. The form number decides this; the interpretation flag
// decides only how the values are laid out.
enum my_CopiousKind { my_CopiousPoints, my_CopiousPolyline, my_CopiousNothing };
}

static my_CopiousKind my_KindOfCopious(int form)
{
    // Form 2, for example, gives a point set and form 12 a polyline, while a form such as 20
    // produces no object.
    if (form >= 1 && form <= 3)
        return my_CopiousPoints;
    if ((form >= 11 && form <= 13) || form == 63)
        return my_CopiousPolyline;
    return my_CopiousNothing;
}

long QxSpxIgesProcessor::Process106(QxStdAutoPtr<QxSpxObject>& object)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    // 1 means x, y pairs sharing one z that comes first, 2 means x, y, z triples, and 3 means
    // triples that are each followed by a vector.
    int const interpretation = iterator.GetInteger(0);
    QX_CHECK(iterator++);
    unsigned int const count = iterator.GetUnsignedInteger(0);
    QX_CHECK(iterator++);
    my_CopiousKind const kind = my_KindOfCopious(p_entry.formNumber);
    // Kept in 64 bits so that the product with the count cannot wrap: 4,000,000,000 points of 6
    // values make 24,000,000,000, which 32 bits cannot hold. As a normal case, 5 points with flag
    // 1 need 2 * 5 + 1 = 11 values.
    std::uint64_t perPoint = 0, extra = 0;
    switch (interpretation) {
    case 1:
        perPoint = 2;
        extra = 1;
        break;
    case 2:
        perPoint = 3;
        break;
    case 3:
        perPoint = 6;
        break;
    default:
        return QX_FAIL(2101);
    }
    // A polyline needs two points, a point set one; forms that make nothing
    // have nothing to read when empty.
    if (kind == my_CopiousNothing && count == 0)
        return 1000;
    if (count < (kind == my_CopiousPolyline ? 2u : 1u))
        return QX_FAIL(1001);
    if (!QxIgesValuesLeft(iterator, p_parameters, perPoint * count + extra))
        return QX_FAIL(1001);

    QxSpxStack local;
    // The allocator takes the highest index, not the number of elements: 5 points ask for 4 and
    // get points[0] to points[4].
    point* points = S_getp1d(static_cast<int>(count) - 1, local());
    if (!points)
        return QX_FAIL(1002);
    if (interpretation == 1) {
        double const zt = iterator.GetReal(0.0);
        QX_CHECK(iterator++);
        for (unsigned int i = 0; i < count; ++i) {
            points[i].x = iterator.GetReal(0.0);
            QX_CHECK(iterator++);
            points[i].y = iterator.GetReal(0.0);
            QX_CHECK(iterator++);
            // The common z is copied into each point, so the code below need not know which layout
            // was read.
            points[i].z = zt;
        }
    } else {
        for (unsigned int i = 0; i < count; ++i) {
            QX_CHECK(ReadPoint(iterator, points[i]));
            // The vector is not used, but it must be stepped over or the next point would be read
            // from it.
            if (interpretation == 3)
                QX_CHECK(my_Skip(iterator, 3));
        }
    }

    QxStdAutoPtr<QxSpxObject> made;
    if (kind == my_CopiousPoints) {
        QxStdAutoPtr<QxSpxIgesCollection> collection(new QxSpxIgesCollection(true));
        if (!collection.get())
            return QX_FAIL(1002);
        for (unsigned int i = 0; i < count; ++i) {
            QxStdAutoPtr<QxSpxObject> member(new QxSpxPoint(points[i]));
            if (!member.get())
                return QX_FAIL(1002);
            // Members keep their file order through the index. As with a composite's curves,
            // release comes only after the collection has accepted the member.
            QX_CHECK(collection->AddObject(i, member.get()));
            member.release();
        }
        // Moved into the general pointer so that both kinds of result leave through the same
        // QxIgesFinish call.
        made.reset(collection.release());
    } else if (kind == my_CopiousPolyline) {
        // The raw curve belongs to p_stack, not to the local stack that holds the points, because
        // the object made from it must outlive this call.
        curve* record = nullptr;
        QX_CHECK(MakeRawCurve(record));
        QX_SPX(N_igs106(static_cast<int>(count) - 1, points, 6, record, p_stack));
        made.reset(new QxSpxCURVE(record, p_stack));
        if (!made.get())
            return QX_FAIL(1002);
    } else {
        // Success without an object: the output is left untouched, and the trailing lists are not
        // read.
        return 1000;
    }
    return QxIgesFinish(*this, iterator, made, object);
}

// ---------------------------------------------------------------------------
// 110 line
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process110(QxStdAutoPtr<QxSpxObject>& object)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    point start, end;
    // ReadPoint takes three reals and moves the iterator past them, so the second call starts at
    // the end point's x.
    QX_CHECK(ReadPoint(iterator, start));
    QX_CHECK(ReadPoint(iterator, end));
    QxStdAutoPtr<QxSpxObject> made(new QxSpxStraight(start, end));
    if (!made.get())
        return QX_FAIL(1002);
    return QxIgesFinish(*this, iterator, made, object);
}

// ---------------------------------------------------------------------------
// 112 parametric spline curve
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process112(QxStdAutoPtr<QxSpxObject>& object)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    QX_CHECK(my_Skip(iterator, 3)); // CTYPE, H, NDIM
    unsigned int const segments = iterator.GetUnsignedInteger(0);
    QX_CHECK(iterator++);
    if (segments == 0)
        return QX_FAIL(1001);
    // There is one more breakpoint than segments, and each segment has 3 axes with 4 coefficients.
    // Three segments need 4 + 36 = 40 values. The sum is done in 64 bits, and the twelve closing
    // values are not part of it.
    if (!QxIgesValuesLeft(iterator, p_parameters, (static_cast<std::uint64_t>(segments) + 1) + 12ull * segments))
        return QX_FAIL(1001);

    QxSpxStack local;
    int const n = static_cast<int>(segments);
    double* breaks = S_getr1d(n, local());
    // The arguments are highest indexes again: n segments, 3 axes, 4 coefficients. If the
    // breakpoints could not be allocated this is null too, so one test covers both.
    double*** coefficients = breaks ? S_getr3d(n - 1, 2, 3, local()) : nullptr;
    if (!coefficients)
        return QX_FAIL(1002);
    for (int i = 0; i <= n; ++i) {
        breaks[i] = iterator.GetReal(0.0);
        QX_CHECK(iterator++);
    }
    for (int i = 0; i < n; ++i)
        for (int axis = 0; axis < 3; ++axis)
            for (int k = 0; k < 4; ++k) {
                // The file order is segment, then axis, then rising power of the parameter, so the
                // loops must stay nested this way.
                coefficients[i][axis][k] = iterator.GetReal(0.0);
                QX_CHECK(iterator++);
            }

    curve* record = nullptr;
    QX_CHECK(MakeRawCurve(record));
    // Only the address of the first coefficient is passed, so the routine relies on one contiguous
    // block: element [1][2][3] lies at 12 + 8 + 3 = 23.
    QX_SPX(N_igs112(n, breaks, &coefficients[0][0][0], record, p_stack));
    // Parameter-space curves keep their knots: the trimming code matches them
    // against the surface's own. Others lose only the knots that change
    // nothing: the spline is exact, and a written copy stays so.
    if (p_entry.entityUseFlag != 5) {
        minmaxbox box;
        QX_SPX(N_curbox(record, &box));
        // The tolerance grows with the largest absolute coordinate but never drops below 1e-9. A
        // curve reaching x = -2000 gets 2e-6, and one that stays within 0.5 gets 1e-9.
        double size = 1.0;
        for (double b : {box.xmin, box.ymin, box.zmin, box.xmax, box.ymax, box.zmax})
            size = std::fmax(size, std::fabs(b));
        // The record is both input and output, so the reduced curve replaces the one just built.
        QX_SPX(N_toocra(record, 1e-9 * size, record, p_stack));
    }
    QxStdAutoPtr<QxSpxObject> made(new QxSpxCURVE(record, p_stack));
    if (!made.get())
        return QX_FAIL(1002);
    // These values are not used, but QxIgesFinish must find the iterator behind them.
    QX_CHECK(my_Skip(iterator, 12)); // terminal point and derivatives
    return QxIgesFinish(*this, iterator, made, object);
}

// ---------------------------------------------------------------------------
// 116 point
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process116(QxStdAutoPtr<QxSpxObject>& object)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    point location;
    QX_CHECK(ReadPoint(iterator, location));
    // No display-symbol pointer is read: the trailing lists follow Z directly.
    QxStdAutoPtr<QxSpxObject> made(new QxSpxPoint(location));
    if (!made.get())
        return QX_FAIL(1002);
    return QxIgesFinish(*this, iterator, made, object);
}

// ---------------------------------------------------------------------------
// 126 rational B-spline curve
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process126(QxStdAutoPtr<QxSpxObject>& object)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    int const upper = iterator.GetInteger(0); // K: control points 0..K
    QX_CHECK(iterator++);
    int const degree = iterator.GetInteger(0);
    QX_CHECK(iterator++);
    // The upper bound on the degree is there for the cast to short in the N_igs126 call.
    if (upper <= 0 || degree <= 0 || degree > SHRT_MAX)
        return QX_FAIL(1001);
    std::uint64_t const poleCount = static_cast<std::uint64_t>(upper) + 1;
    // A clamped cubic with four control points has upper = 3 and degree = 3, hence 3 + 3 + 2 = 8
    // knots. With one weight and three coordinates per control point, its record must still hold 8
    // + 4 * 4 = 24 values.
    std::uint64_t const knotCount = static_cast<std::uint64_t>(upper) + static_cast<std::uint64_t>(degree) + 2;
    QX_CHECK(my_Skip(iterator, 2)); // PROP1, PROP2
    int polynomial = iterator.GetInteger(0);
    QX_CHECK(iterator++);
    QX_CHECK(iterator++); // PROP4
    // Clearing the flag makes the loop below take the weights from the file even if the curve is
    // declared polynomial.
    if (p_context.ShouldWeTreatAllBSplinesAsNurbs())
        polynomial = 0;
    // Knots, weights and control points must all be there.
    if (!QxIgesValuesLeft(iterator, p_parameters, knotCount + 4 * poleCount))
        return QX_FAIL(1001);

    QxSpxStack local;
    int const lastKnot = static_cast<int>(knotCount - 1);
    // Each allocation is tried only if the one before it worked, so testing the last pointer is
    // enough.
    double* knots = S_getr1d(lastKnot, local());
    double* weights = knots ? S_getr1d(upper, local()) : nullptr;
    point* poles = weights ? S_getp1d(upper, local()) : nullptr;
    if (!poles)
        return QX_FAIL(1002);
    for (int i = 0; i <= lastKnot; ++i) {
        knots[i] = iterator.GetReal(0.0);
        QX_CHECK(iterator++);
    }
    for (int i = 0; i <= upper; ++i) {
        if (polynomial != 0) {
            // Polynomial curves often carry junk here; it is not even read.
            weights[i] = 1.0;
        } else {
            weights[i] = iterator.GetReal(0.0);
        }
        // Advances in both cases: an unread weight still takes up a value, and the control points
        // would otherwise be read from the wrong place.
        QX_CHECK(iterator++);
    }
    QX_CHECK(NormalizeWeightsIfOutOfRange(weights, static_cast<unsigned int>(poleCount)));
    for (int i = 0; i <= upper; ++i)
        QX_CHECK(ReadPoint(iterator, poles[i]));

    double range[2];
    range[0] = iterator.GetReal(0.0);
    QX_CHECK(iterator++);
    range[1] = iterator.GetReal(0.0);
    QX_CHECK(iterator++);
    // Snapping comes before the comparisons below, so that an end lying a hair beside a knot is
    // treated as that knot.
    QxAdjustIfNearKnot(static_cast<unsigned int>(knotCount), knots, range[0]);
    QxAdjustIfNearKnot(static_cast<unsigned int>(knotCount), knots, range[1]);
    bool reverse = false;
    // A range given as 5 to 2 is stored as 2 to 5 and remembered as reversed, because the code
    // below needs rising bounds. The direction is restored once the curve exists, even if the
    // whole curve is kept.
    if (range[0] > range[1]) {
        double const swap = range[0];
        range[0] = range[1];
        range[1] = swap;
        reverse = true;
    }
    // A B-spline is fully defined only between these two knots. For the cubic with knots 0 0 0 0 1
    // 1 1 1 they are knots[3] = 0 and knots[4] = 1.
    double const domainStart = knots[degree];
    double const domainEnd = knots[upper + 1];
    // A window reaching past the domain keeps the part inside it. A window
    // wholly outside the domain, or one that snapping or that cut has made
    // empty, keeps nothing of the curve: the writer meant the whole curve.
    bool whole = p_context.ShouldIgnore126TrimmingInfo() || range[1] < domainStart || range[0] > domainEnd;
    // With a domain of 0 to 1, a window of 0.5 to 2 is cut to 0.5 to 1. A window of 1 to 1.5 is
    // cut to 1 to 1, which is empty, so the whole curve is used.
    if (!whole) {
        if (range[0] < domainStart)
            range[0] = domainStart;
        if (range[1] > domainEnd)
            range[1] = domainEnd;
        // Written as a negated "less than" so that a bound that is not a number also selects the
        // whole curve.
        whole = !(range[0] < range[1]);
    }
    if (whole) {
        range[0] = domainStart;
        range[1] = domainEnd;
    }

    curve* record = nullptr;
    QX_CHECK(MakeRawCurve(record));
    QX_SPX(N_igs126(upper, static_cast<short>(degree), knots, weights, poles, range, record, p_stack));
    // Runs after the trimming, since the range refers to the parameters of the curve as written in
    // the file.
    if (reverse)
        QX_SPX(N_currev(record, record, p_stack));
    QxStdAutoPtr<QxSpxObject> made(new QxSpxCURVE(record, p_stack));
    if (!made.get())
        return QX_FAIL(1002);
    // Not used, but stepped over so that the trailing lists are read from the right place.
    QX_CHECK(my_Skip(iterator, 3)); // normal of a planar curve
    return QxIgesFinish(*this, iterator, made, object);
}

// ---------------------------------------------------------------------------
// 130 offset curve
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process130(QxStdAutoPtr<QxSpxObject>& object)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    int const basePointer = iterator.GetPointer(0);
    QX_CHECK(iterator++);
    unsigned int const flag = iterator.GetUnsignedInteger(0);
    QX_CHECK(iterator++);
    int const functionPointer = iterator.GetPointer(0);
    QX_CHECK(iterator++);
    unsigned int const coordinate = iterator.GetUnsignedInteger(0);
    QX_CHECK(iterator++);
    unsigned int const arcLengthFlag = iterator.GetUnsignedInteger(0);
    QX_CHECK(iterator++);
    double reals[9]; // D1, TD1, D2, TD2, VX, VY, VZ, TT1, TT2
    for (double& value : reals) {
        value = iterator.GetReal(0.0);
        QX_CHECK(iterator++);
    }
    // Any flag other than 2 or 3, including a missing one, counts as a constant offset.
    QxSpxOffsetCurveDistanceType type = QxSpxOffsetConstant;
    if (flag == 2)
        type = QxSpxOffsetLinear;
    else if (flag == 3)
        type = QxSpxOffsetFunction;

    unsigned int baseDE = 0;
    QX_CHECK(QxIgesPointerToDE(basePointer, baseDE));
    QxStdAutoPtr<QxSpxCurve> base;
    // The base curve is required, so failing to convert it fails the offset curve too.
    QX_CHECK(p_context.Process(baseDE, base));
    QxStdAutoPtr<QxSpxCurve> function;
    // A zero pointer means there is no function curve; Create then receives null for it.
    if (functionPointer != 0) {
        unsigned int functionDE = 0;
        QX_CHECK(QxIgesPointerToDE(functionPointer, functionDE));
        QX_CHECK(p_context.Process(functionDE, function));
    }
    QxStdAutoPtr<QxSpxOffsetCurve> offset(new QxSpxOffsetCurve);
    if (!offset.get())
        return QX_FAIL(1002);
    // The reals go in file order. Both curves are passed with get(), so they stay owned by the
    // auto pointers here.
    QX_CHECK(offset->Create(base.get(), type, function.get(), coordinate, arcLengthFlag == 1, reals[0], reals[1],
                            reals[2], reals[3], reals[4], reals[5], reals[6], reals[7], reals[8]));
    return QxIgesFinish(*this, iterator, offset, object);
}
