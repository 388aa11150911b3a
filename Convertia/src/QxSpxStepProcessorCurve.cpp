// Points, directions and placements; conics and polylines; trimmed, composite,
// offset, surface and edge curves; geometric sets and wireframes.

#include "QxSpxStepImportInternal.h"

#include <cmath>
#include <cstdio>
#include <new>

// ---------------------------------------------------------------------------
// Points, directions, placements
// ---------------------------------------------------------------------------

// The coordinates of a point or direction, compact or full: 2 or 3 finite
// values, a missing z being 0. Null views and other kinds are refused.
static long my_Coordinates(QxStep3Doubles const* compact, QxStdVector<double> const* list, point& p)
{
    // The compact view is used when there is one, and the list otherwise; callers pass null for
    // the view that does not apply. GetCountRead tells how many numbers the file gave, so a third
    // value is used when it was really read and not left over.
    if (compact) {
        int const n = compact->GetCountRead();
        if (n != 2 && n != 3)
            return QX_FAIL(1001);
        p = QxMakePoint(compact->m_dFirst, compact->m_dSecond, n == 3 ? compact->m_dThird : 0.0);
    } else {
        if (!list || (list->size() != 2 && list->size() != 3))
            return QX_FAIL(1001);
        p = QxMakePoint((*list)[0], (*list)[1], list->size() == 3 ? (*list)[2] : 0.0);
    }
    // The test runs on the finished point and so covers both sources. It also means that p may
    // already have been overwritten when the call fails.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return QX_FAIL(1001);
    return 1000;
}

long QxSpxStepProcessor::GetPosition(unsigned int number, point& p) const
{
    QxStepBase const* instance = Lookup(number);
    if (!instance)
        return QX_FAIL(1001);
    // A point comes either as a full entity or in the compact form, and anything else is a wrong
    // reference. The exact type is compared before the static_cast below, because the cast itself
    // would accept any instance.
    QxStep_cartesian_point const* cp = instance->Get_cartesian_point();
    if (!cp && instance->GetType() != QxStepType_compact_point)
        return WrongReference(number, __LINE__);
    QX_CHECK(my_Coordinates(instance->GetType() == QxStepType_compact_point
                                ? static_cast<QxStepBaseEfficientCartesianPoint const*>(instance)
                                : nullptr,
                            cp ? &cp->coordinates : nullptr, p));
    return 1000;
}

long QxSpxStepProcessor::GetDirection(unsigned int number, point& d) const
{
    QxStepBase const* instance = Lookup(number);
    if (!instance)
        return QX_FAIL(1001);
    QxStep_direction const* dir = instance->Get_direction();
    if (!dir && instance->GetType() != QxStepType_compact_direction)
        return WrongReference(number, __LINE__);
    QX_CHECK(my_Coordinates(instance->GetType() == QxStepType_compact_direction
                                ? static_cast<QxStepBaseEfficientDirection const*>(instance)
                                : nullptr,
                            dir ? &dir->direction_ratios : nullptr, d));
    // G_vecnip scales d to unit length in place, so callers get unit directions whatever ratios
    // the file holds: 0, 3, 4 becomes 0, 0.6, 0.8. GetVector relies on this when it multiplies by
    // the magnitude.
    if (G_vecnip(&d) != 0) {
        // A direction of no length has no sense to give: refused even when
        // the library keeps no error for it.
        long const status = ConvertSpxErrorToGkStatus();
        // If the library did record an error, its converted status is passed on. Otherwise 2167 is
        // used, because returning 1000 here would let a zero direction through as a success.
        return QX_FAIL(status == 1000 ? 2167 : status);
    }
    return 1000;
}

long QxSpxStepProcessor::GetVector(unsigned int number, point& v)
{
    QxStepBase const* instance = Lookup(number);
    QxStep_vector const* vec = instance ? instance->Get_vector() : nullptr;
    if (!vec)
        return WrongReference(number, __LINE__);
    QX_CHECK(GetDirection(vec->orientation.number, v));
    // GetDirection has left a unit vector in v, so the product has exactly the length the file
    // states. A magnitude of zero or below is let through; a value that is not finite is refused
    // before v is scaled.
    double const m = vec->magnitude;
    if (!std::isfinite(m))
        return QX_FAIL(1001);
    v.x *= m;
    v.y *= m;
    v.z *= m;
    return 1000;
}

long QxSpxStepProcessor::GetAxis(unsigned int number, point& location, point& axis)
{
    QxStepBase const* instance = Lookup(number);
    QxStep_axis1_placement const* placement = instance ? instance->Get_axis1_placement() : nullptr;
    if (!placement)
        return WrongReference(number, __LINE__);
    QX_CHECK(GetPosition(placement->location.number, location));
    if (placement->axis.present)
        QX_CHECK(GetDirection(placement->axis.value.number, axis));
    else
        axis = QxMakeVector(0.0, 0.0, 1.0);
    return 1000;
}

// This overload does the real work and the other three build on it. The location is required,
// while axis and reference direction are optional and have defaults. Null is refused here, so
// callers may pass on the result of a kind lookup.
long QxSpxStepProcessor::GetAxis3D(QxStep_axis2_placement_3d const* placement, point& origin, point& z,
                                   point& x) const
{
    if (!placement)
        return QX_FAIL(1001);
    QX_CHECK(GetPosition(placement->location.number, origin));
    if (placement->axis.present)
        QX_CHECK(GetDirection(placement->axis.value.number, z));
    else
        z = QxMakeVector(0.0, 0.0, 1.0);
    point reference;
    if (placement->ref_direction.present)
        QX_CHECK(GetDirection(placement->ref_direction.value.number, reference));
    else if (std::fabs(z.y) < 1e-10 && std::fabs(z.z) < 1e-10)
        reference = QxMakeVector(0.0, 1.0, 0.0);
    else
        reference = QxMakeVector(1.0, 0.0, 0.0);
    double d = 0.0;
    // The dot product tells how far the reference leans towards z. When it is practically zero the
    // reference is used as it stands, which avoids needless rounding for the common case of
    // perpendicular axes.
    G_vecdot(z, reference, &d);
    if (std::fabs(d) < 1e-10) {
        x = reference;
    } else {
        point t;
        // Two cross products take out the part of the reference that runs along z. With z = (0, 0,
        // 1) and a reference leaning from X towards Z, t points along +Y and t cross z points
        // along +X, so x stays on the side of the reference.
        G_veccro(z, reference, &t);
        G_veccro(t, z, &x);
    }
    return 1000;
}

long QxSpxStepProcessor::GetAxis3D(unsigned int number, point& origin, point& z, point& x) const
{
    QxStepBase const* instance = Lookup(number);
    if (!instance || !instance->Get_axis2_placement_3d())
        return WrongReference(number, __LINE__);
    QX_CHECK(GetAxis3D(instance->Get_axis2_placement_3d(), origin, z, x));
    return 1000;
}

long QxSpxStepProcessor::GetAxis3D(unsigned int number, point& origin, point& x, point& y, point& z) const
{
    QX_CHECK(GetAxis3D(number, origin, z, x));
    // The order z cross x gives a right-handed frame: Z cross X is +Y. Swapping the two would
    // mirror everything placed by it.
    G_veccro(z, x, &y);
    return 1000;
}

long QxSpxStepProcessor::GetAxis3D(QxStep_axis2_placement_3d const* placement, QxCoordinateSystem& system) const
{
    point origin, x, y, z;
    QX_CHECK(GetAxis3D(placement, origin, z, x));
    G_veccro(z, x, &y);
    QX_CHECK(system.SetSystem(origin, x, y, z));
    return 1000;
}

long QxSpxStepProcessor::GetVertex(unsigned int number, point& p)
{
    QxStepBase const* instance = Lookup(number);
    QxStep_vertex_point const* vertex = instance ? instance->Get_vertex_point() : nullptr;
    if (!vertex)
        return WrongReference(number, __LINE__);
    QX_CHECK(GetPosition(vertex->vertex_geometry.number, p));
    return 1000;
}

// The new point is held by an automatic pointer until its attributes are attached, so an error on
// the way deletes it. The result is set as the last step and is left as it was if anything fails.
long QxSpxStepProcessor::ProcessPoint(unsigned int number, QxStepBase const*, Result& result)
{
    point p;
    QX_CHECK(GetPosition(number, p));
    QxStdAutoPtr<QxSpxObject> made(new QxSpxPoint(p));
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(AddAttributesToObject(number, made.get()));
    result.reset(made.release());
    return 1000;
}

long QxSpxStepProcessor::ProcessAxis2(unsigned int number, QxStepBase const* instance, Result& result)
{
    QX_CHECK_ASSERT(QxStepIsA(instance, QxStepType_axis2_placement_3d));
    point origin, x, y, z;
    QX_CHECK(GetAxis3D(number, origin, x, y, z));
    QxStdAutoPtr<QxSpxCoordinateSystem> made(new QxSpxCoordinateSystem());
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->SetSystem(origin, x, y, z));
    QX_CHECK(AddAttributesToObject(number, made.get()));
    result.reset(made.release());
    return 1000;
}

long QxSpxStepProcessor::DumpAxis2Placement(unsigned int number)
{
    QxStepBase const* instance = Lookup(number);
    if (!instance)
        return QX_FAIL(1001);
    // Other kinds are no error here: nothing is printed and the call succeeds. An unknown number
    // does fail.
    if (instance->GetType() != QxStepType_axis2_placement_3d)
        return 1000;
    point origin, x, y, z;
    QX_CHECK(GetAxis3D(number, origin, x, y, z));
    // The z axis is not tested because y was computed as z cross x. With x = (1, 0, 0) and y = (0,
    // 1, 0), a unit z can be nothing but (0, 0, 1). The comparisons are exact, so a frame that is
    // off by rounding is printed in full.
    if (origin.x == 0.0 && origin.y == 0.0 && origin.z == 0.0 && x.x == 1.0 && x.y == 0.0 && x.z == 0.0 &&
        y.x == 0.0 && y.y == 1.0 && y.z == 0.0) {
        std::printf("Global origin\n");
    } else {
        std::printf("origin = (%g, %g, %g)\n", origin.x, origin.y, origin.z);
        std::printf("x_axis = (%g, %g, %g)\n", x.x, x.y, x.z);
        std::printf("y_axis = (%g, %g, %g)\n", y.x, y.y, y.z);
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Conics and polylines
// ---------------------------------------------------------------------------

long QxSpxStepProcessor::GetConic(QxStepBase const* instance, QxCoordinateSystem& frame) const
{
    QxStep_conic const* conic = instance ? instance->Get_conic() : nullptr;
    if (!conic)
        return QX_FAIL(1001);
    // The position must resolve to a 3D placement; a conic placed by any other kind of entity is
    // refused as a wrong reference.
    QxStepBase const* position = Lookup(conic->position.number);
    if (!position || !position->Get_axis2_placement_3d())
        return WrongReference(conic->position.number, __LINE__);
    QX_CHECK(GetAxis3D(position->Get_axis2_placement_3d(), frame));
    return 1000;
}

long QxSpxStepProcessor::GetCircle(QxStepBase const* instance, QxCoordinateSystem& frame, double& radius)
{
    // GetConic refuses a null instance, which is why the lines after it can use the pointer
    // without a test. The same holds for the ellipse, hyperbola and parabola. Sizes are handed
    // back as read; TrimCurve checks them.
    QX_CHECK(GetConic(instance, frame));
    QxStep_circle const* circle = instance->Get_circle();
    if (!circle)
        return QX_FAIL(1001);
    radius = circle->radius;
    return 1000;
}

long QxSpxStepProcessor::GetEllipse(QxStepBase const* instance, QxCoordinateSystem& frame, double& a,
                                    double& b) const
{
    QX_CHECK(GetConic(instance, frame));
    QxStep_ellipse const* ellipse = instance->Get_ellipse();
    if (!ellipse)
        return QX_FAIL(1001);
    a = ellipse->semi_axis_1;
    b = ellipse->semi_axis_2;
    return 1000;
}

long QxSpxStepProcessor::GetHyperbola(QxStepBase const* instance, QxCoordinateSystem& frame, double& a,
                                      double& b) const
{
    QX_CHECK(GetConic(instance, frame));
    QxStep_hyperbola const* hyperbola = instance->Get_hyperbola();
    if (!hyperbola)
        return QX_FAIL(1001);
    a = hyperbola->semi_axis;
    b = hyperbola->semi_imag_axis;
    return 1000;
}

long QxSpxStepProcessor::GetParabola(QxStepBase const* instance, QxCoordinateSystem& frame, double& f) const
{
    QX_CHECK(GetConic(instance, frame));
    QxStep_parabola const* parabola = instance->Get_parabola();
    if (!parabola)
        return QX_FAIL(1001);
    f = parabola->focal_dist;
    return 1000;
}

long GetHyperbolaAngle(QxCoordinateSystem const& frame, double, double imaginarySemiAxis, point p, double& u)
{
    double x, y, z;
    QX_CHECK(frame.GlobalToLocal(p, x, y, z));
    // Only the local y decides: a point is given the parameter of the branch
    // on the frame's +x side whatever its x, as trims have always been read.
    double const e = y / imaginarySemiAxis;
    // This is the inverse of y = b sinh u, written out as a logarithm. With b = 4 and y = 3, e is
    // 0.75, the root is 1.25, and u is ln 2, about 0.693. The caller must make sure that the
    // imaginary semi-axis is not zero.
    u = std::log(e + std::sqrt(1.0 + e * e));
    return 1000;
}

long GetParabolaParam(QxCoordinateSystem const& frame, double focalDistance, point p, double& u)
{
    double x, y, z;
    QX_CHECK(frame.GlobalToLocal(p, x, y, z));
    // In the local frame the parabola is x = f u², y = 2 f u, so y alone gives the parameter. With
    // f = 2 and y = 12, u is 3. A zero focal distance would divide by zero; TrimCurve refuses it
    // first.
    u = y / (2.0 * focalDistance);
    return 1000;
}

long QxSpxStepProcessor::ProcessCircleOrEllipse(unsigned int number, QxStepBase const*, Result& result)
{
    // The whole turn, said in the file's own angle unit (TrimCurve reads it back).
    double const turn = 360.0 / angleFactor;
    point const none = QxMakePoint(0.0, 0.0, 0.0);
    QxStdAutoPtr<QxSpxCurve> curve;
    // The conic is passed as its own basis and trimmed from 0 to a full turn by parameter. The two
    // points are placeholders that are not looked at, since both flags are false.
    QX_CHECK(TrimCurve(number, false, none, 0.0, false, none, turn, true, curve));
    QX_CHECK(AddAttributesToObject(number, curve.get()));
    result.reset(curve.release());
    return 1000;
}

long QxSpxStepProcessor::ProcessPolyline(unsigned int number, QxStepBase const* instance, Result& result)
{
    QX_CHECK_ASSERT(QxStepIsA(instance, QxStepType_polyline) && instance->Get_polyline());
    QxStep_polyline const* polyline = instance->Get_polyline();
    std::uint32_t const count = polyline->points.size();
    // No span without two points: refused before anything is allocated.
    if (count < 2)
        return QX_FAIL(1001);
    QxSpxStack local;
    // The array is asked for by its highest index, not its length, so count - 1 makes room for
    // count points. It lives on the local stack and goes away on return, while the curve record is
    // made on stacks and must outlive this call.
    point* points = S_getp1d(static_cast<int>(count) - 1, local());
    if (!points)
        return QX_FAIL(1002);
    for (std::uint32_t i = 0; i < count; ++i)
        QX_CHECK(GetPosition(polyline->points[i].number, points[i]));
    curve* record = nullptr;
    QX_CHECK(MakeRawCurve(stacks, record));
    QX_SPX(N_igs106(static_cast<int>(count) - 1, points, 6, record, stacks));
    QxStdAutoPtr<QxSpxObject> made(new QxSpxCURVE(record, stacks));
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(AddAttributesToObject(number, made.get()));
    result.reset(made.release());
    return 1000;
}

// ---------------------------------------------------------------------------
// Trimmed curves
// ---------------------------------------------------------------------------

long GetTrimmingSelect(QxSpxStepProcessor const& processor, QxStdVector<QxStepSelect_trimming_select> const& selects,
                       QxStepEnum_trimming_preference const& preference, bool& isPoint, point& p, double& parameter)
{
    // Each trim is a list that may give a point, a parameter or both. If one kind is listed twice,
    // the later entry replaces the earlier.
    bool sawPoint = false, sawParameter = false;
    for (std::uint32_t i = 0; i < selects.size(); ++i) {
        QxStepSelect_trimming_select const& s = selects[i];
        if (s.kind == 1) {
            QX_CHECK(processor.GetPosition(s.point_reference.number, p));
            isPoint = true;
            sawPoint = true;
        } else if (s.kind == 2) {
            if (!std::isfinite(s.parameter_value))
                return QX_FAIL(1001);
            parameter = s.parameter_value;
            isPoint = false;
            sawParameter = true;
        } else {
            return QX_FAIL(1001);
        }
    }
    if (!sawPoint && !sawParameter)
        return QX_FAIL(1001);
    // With both given, the flag left by the loop depends on the order of the list, so the stated
    // preference decides instead: code 1 selects the point, any other code the parameter. With one
    // kind given the preference is ignored, as there is nothing to choose.
    if (sawPoint && sawParameter)
        isPoint = preference.code == 1;
    return 1000;
}

long QxSpxStepProcessor::ProcessTrimmedCurve(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_trimmed_curve const* trimmed = instance ? instance->Get_trimmed_curve() : nullptr;
    QX_CHECK_ASSERT(trimmed);
    // Both forms of each trim are set to zero first, because GetTrimmingSelect fills in just what
    // the file gives and TrimCurve takes all of them as arguments.
    bool startIsPoint = false, endIsPoint = false;
    point startPoint = QxMakePoint(0, 0, 0), endPoint = QxMakePoint(0, 0, 0);
    double startParameter = 0.0, endParameter = 0.0;
    QX_CHECK(GetTrimmingSelect(*this, trimmed->trim_1, trimmed->master_representation, startIsPoint, startPoint,
                               startParameter));
    QX_CHECK(GetTrimmingSelect(*this, trimmed->trim_2, trimmed->master_representation, endIsPoint, endPoint,
                               endParameter));
    QxStdAutoPtr<QxSpxCurve> curve;
    QX_CHECK(TrimCurve(trimmed->basis_curve.number, startIsPoint, startPoint, startParameter, endIsPoint, endPoint,
                       endParameter, trimmed->sense_agreement, curve));
    QX_CHECK(AddAttributesToObject(number, curve.get()));
    result.reset(curve.release());
    return 1000;
}

// Turns a basis curve and two ends into a bounded curve. Each end is a point or a parameter, as
// its flag says, and the other form is ignored. Edges, trimmed curves and whole conics all come
// through here. On success the result owns a new curve.
long QxSpxStepProcessor::TrimCurve(unsigned int basis, bool startIsPoint, point const& startPoint,
                                   double startParameter, bool endIsPoint, point const& endPoint, double endParameter,
                                   bool sense, QxStdAutoPtr<QxSpxCurve>& result)
{
    QxStepBase const* instance = Lookup(basis);
    if (!instance)
        return QX_FAIL(1001);
    // Such curves have a range of their own, so the whole curve is made first and a trimmed copy
    // is cut from it. The end parameters are passed on as they were read, without the angle
    // factor, which is meant for conics.
    if (QxStepIsA(instance, QxStepType_bounded_curve) || instance->IsType(QxStepType_complex)) {
        QxStdAutoPtr<QxSpxCurve> whole;
        QX_CHECK(Process(basis, whole));
        QxSpxCurve* copy = nullptr;
        QX_CHECK(CreateTrimmedCopy(whole.get(), startIsPoint, startPoint, startParameter, endIsPoint, endPoint,
                                   endParameter, sense, tolerance, stacks, copy));
        result.reset(copy);
        return 1000;
    }
    if (QxStepIsA(instance, QxStepType_surface_curve)) {
        QxStep_surface_curve const* sc = instance->Get_surface_curve();
        QX_CHECK_ASSERT(sc);
        // Surface curves may name each other; the chain is bounded by the dispatch depth.
        if (processDepth >= MaxProcessDepth)
            return QX_FAIL(2325);
        ++processDepth;
        long const status = TrimCurve(sc->curve_3d.number, startIsPoint, startPoint, startParameter, endIsPoint,
                                      endPoint, endParameter, sense, result);
        // The depth is lowered before the status is checked, because QX_CHECK returns at once on
        // an error and would otherwise leave the counter one too high for the rest of the import.
        --processDepth;
        QX_CHECK(status);
        return 1000;
    }
    // Plane angles of the conics arrive in the file's unit.
    double const startDegrees = startParameter * angleFactor;
    double const endDegrees = endParameter * angleFactor;
    // From here the exact type is compared, not the family, so each case can rely on the getter
    // that belongs to it. What matches no case ends in the error message below.
    switch (instance->GetType()) {
    case QxStepType_line: {
        point pnt, dir;
        QX_CHECK(QxStepLine(*this, instance, pnt, dir));
        QxSpxCurve* made = nullptr;
        QX_CHECK(MakeStraight(pnt, dir, startIsPoint, startPoint, startParameter, endIsPoint, endPoint, endParameter,
                              made));
        result.reset(made);
        return 1000;
    }
    case QxStepType_circle: {
        QxCoordinateSystem frame;
        double radius = 0.0;
        QX_CHECK(GetCircle(instance, frame, radius));
        // Written as a negated comparison so that NaN is refused together with zero and negative
        // values; infinity needs the second test.
        if (!(radius > 0.0) || !std::isfinite(radius))
            return QX_FAIL(1001);
        QX_CHECK(MakeSTEPCircle(frame, radius, startIsPoint, startPoint, startDegrees, endIsPoint, endPoint,
                                endDegrees, sense, result));
        return 1000;
    }
    case QxStepType_ellipse: {
        QxCoordinateSystem frame;
        double a = 0.0, b = 0.0;
        QX_CHECK(GetEllipse(instance, frame, a, b));
        if (!(a > 0.0) || !(b > 0.0) || !std::isfinite(a) || !std::isfinite(b))
            return QX_FAIL(1001);
        if (!sense)
            QX_CHECK(frame.FlipSystem());
        QxSpxCurve* made = nullptr;
        QX_CHECK(MakeEllipse(frame, a, b, startIsPoint, startPoint, startDegrees, endIsPoint, endPoint, endDegrees,
                             false, made));
        result.reset(made);
        return 1000;
    }
    case QxStepType_hyperbola: {
        QxCoordinateSystem frame;
        double a = 0.0, b = 0.0;
        QX_CHECK(GetHyperbola(instance, frame, a, b));
        if (!(a > 0.0) || !(b > 0.0) || !std::isfinite(a) || !std::isfinite(b))
            return QX_FAIL(1001);
        if (!sense)
            QX_CHECK(frame.FlipSystem());
        double start = 0.0, end = 0.0;
        // A point is turned into a parameter by the frame, while a given parameter goes from
        // degrees to radians. For a file in radians, a parameter of 0.5 becomes about 28.65
        // degrees and then 0.5 again.
        if (startIsPoint)
            QX_CHECK(GetHyperbolaAngle(frame, a, b, startPoint, start));
        else
            start = QxDegreesToRadians(startDegrees);
        if (endIsPoint)
            QX_CHECK(GetHyperbolaAngle(frame, a, b, endPoint, end));
        else
            end = QxDegreesToRadians(endDegrees);
        bool reverse = false;
        // The hyperbola is set up over a rising range, so falling ends are swapped and the
        // finished curve is reversed. Ends of 0.7 and -0.2 give a curve from -0.2 to 0.7, which is
        // then turned round to start at 0.7.
        if (start > end) {
            double const t = start;
            start = end;
            end = t;
            reverse = true;
        }
        QxStdAutoPtr<QxSpxHyperbola> hyperbola(new QxSpxHyperbola());
        if (!hyperbola.get())
            return QX_FAIL(1002);
        QX_CHECK(hyperbola->SetHyperbola(frame, a, b, start, end));
        QxStdAutoPtr<QxSpxReparameterizedCurve> wrapped(new QxSpxReparameterizedCurve());
        if (!wrapped.get())
            return QX_FAIL(1002);
        // The wrapper gives the curve a range in degrees, in line with the other conics. The
        // hyperbola itself stays with its automatic pointer and is deleted when this case returns.
        QX_CHECK(wrapped->Create(hyperbola.get(), QxRadiansToDegrees(start), QxRadiansToDegrees(end)));
        if (reverse) {
            QxSpxCurve* reversed = nullptr;
            QX_CHECK(wrapped->MakeReversedCopy(reversed));
            result.reset(reversed);
        } else {
            result.reset(wrapped.release());
        }
        return 1000;
    }
    case QxStepType_parabola: {
        QxCoordinateSystem frame;
        double f = 0.0;
        QX_CHECK(GetParabola(instance, frame, f));
        // Zero is refused because GetParabolaParam divides by f. A negative focal distance is let
        // through.
        if (f == 0.0 || !std::isfinite(f))
            return QX_FAIL(1001);
        if (!sense)
            QX_CHECK(frame.FlipSystem());
        // The parameter of a parabola is not an angle, so the values are taken as read and not
        // from startDegrees and endDegrees.
        double start = startParameter, end = endParameter;
        if (startIsPoint)
            QX_CHECK(GetParabolaParam(frame, f, startPoint, start));
        if (endIsPoint)
            QX_CHECK(GetParabolaParam(frame, f, endPoint, end));
        bool reverse = false;
        if (start > end) {
            double const t = start;
            start = end;
            end = t;
            reverse = true;
        }
        QxStdAutoPtr<QxSpxParabola> parabola(new QxSpxParabola());
        if (!parabola.get())
            return QX_FAIL(1002);
        QX_CHECK(parabola->SetParabola(frame, f, start, end));
        result.reset(parabola.release());
        // As with the hyperbola, the curve is built over a rising range and turned round
        // afterwards when the ends came in falling order. Here the reversal works on the result
        // itself, so the curve must be stored there first.
        if (reverse)
            QX_CHECK(ReverseCurve(result));
        return 1000;
    }
    default:
        break;
    }
    char buffer[300];
    std::snprintf(buffer, sizeof buffer, "Couldn't make %s #%d\n", instance->GetTypeString(),
                  static_cast<int>(basis));
    QX_CHECK(logger.Send(QX_MESSAGE_ERROR, buffer));
    return QX_FAIL(1001);
}

// An edge is bounded by its two vertices, so both ends are given as points and the zero parameters
// have no effect. The geometry is a separate argument, which lets a caller build the edge on
// another curve than the one it names.
long QxSpxStepProcessor::MakeEdgeGeometry(QxStep_edge_curve const* edge, unsigned int geometry,
                                          QxStdAutoPtr<QxSpxCurve>& result)
{
    point start, end;
    QX_CHECK(GetVertex(edge->edge_start.number, start));
    QX_CHECK(GetVertex(edge->edge_end.number, end));
    QX_CHECK(TrimCurve(geometry, true, start, 0.0, true, end, 0.0, edge->same_sense, result));
    return 1000;
}

long QxSpxStepProcessor::ProcessEdgeCurve(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_edge_curve const* edge = instance ? instance->Get_edge_curve() : nullptr;
    QX_CHECK_ASSERT(edge);
    QxStdAutoPtr<QxSpxCurve> curve;
    QX_CHECK(MakeEdgeGeometry(edge, edge->edge_geometry.number, curve));
    QX_CHECK_ASSERT(curve->IsOkay() == 1000);
    QX_CHECK(AddAttributesToObject(number, curve.get()));
    result.reset(curve.release());
    return 1000;
}

long QxSpxStepProcessor::ProcessCompositeCurve(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_composite_curve const* composite = instance ? instance->Get_composite_curve() : nullptr;
    QX_CHECK_ASSERT(composite);
    // The fix-up below needs at least one segment.
    if ((composite->segments.size() == 0))
        return QX_FAIL(1001);
    QxStdAutoPtr<QxSpxCompositeCurve> made(new QxSpxCompositeCurve());
    if (!made.get())
        return QX_FAIL(1002);
    for (std::uint32_t i = 0; i < composite->segments.size(); ++i) {
        QxStepBase const* s = Lookup(composite->segments[i].number);
        QxStep_composite_curve_segment const* segment = s ? s->Get_composite_curve_segment() : nullptr;
        if (!segment)
            return WrongReference(composite->segments[i].number, __LINE__);
        QxStdAutoPtr<QxSpxCurve> curve;
        QX_CHECK(Process(segment->parent_curve.number, curve));
        QxStep_reparametrised_composite_curve_segment const* reparametrised =
            s->Get_reparametrised_composite_curve_segment();
        if (reparametrised) {
            QxStdAutoPtr<QxSpxReparameterizedCurve> wrapped(new QxSpxReparameterizedCurve());
            if (!wrapped.get())
                return QX_FAIL(1002);
            // The segment states its own parameter length, so its curve is rescaled to run from 0
            // to that length. This comes before the curve is added or reversed, as the composite
            // must receive the rescaled curve.
            QX_CHECK(wrapped->Create(curve.get(), 0.0, reparametrised->param_length));
            curve.reset(wrapped.release());
        }
        if (segment->same_sense) {
            // After a successful AddCurve the composite owns the curve, so the automatic pointer
            // must let go of it or it would be deleted twice. In the other branch a reversed copy
            // is added, and the original is still deleted here.
            QX_CHECK(made->AddCurve(curve.get()));
            curve.release();
        } else {
            QX_CHECK(made->AddReversedCopyOfCurve(curve.get()));
        }
    }
    // This needs the complete list of segments, so it runs once after the loop.
    QX_CHECK(made->FixupOrientations());
    QX_CHECK(AddAttributesToObject(number, made.get()));
    result.reset(made.release());
    return 1000;
}

long QxSpxStepProcessor::ProcessSurfaceCurve(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_surface_curve const* sc = instance ? instance->Get_surface_curve() : nullptr;
    QX_CHECK_ASSERT(sc);
    QxStdAutoPtr<QxSpxCurve> curve;
    // The 3D curve stands for the whole surface curve; its associated geometry is not read here.
    // Process may already have attached attributes belonging to the 3D curve, and those of the
    // surface curve are added to them.
    QX_CHECK(Process(sc->curve_3d.number, curve));
    QX_CHECK(AddAttributesToObject(number, curve.get()));
    result.reset(curve.release());
    return 1000;
}

namespace {

long my_OffsetCurve(QxSpxStepProcessor& processor, unsigned int number, unsigned int basis, double distance,
                    point const& direction, QxSpxStepProcessor::Result& result)
{
    QxStdAutoPtr<QxSpxCurve> curve;
    QX_CHECK(processor.Process(basis, curve));
    double t0 = 0.0, t1 = 0.0;
    // The offset is stated over the full range of the basis curve, so that range has to be known
    // first. The same distance is given at t0 and t1, which makes the offset constant along the
    // curve.
    QX_CHECK(curve->GetParameterRange(t0, t1));
    QxStdAutoPtr<QxSpxOffsetCurve> made(new QxSpxOffsetCurve());
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->Create(curve.get(), QxSpxOffsetConstant, nullptr, 0, false, distance, t0, distance, t1,
                          direction.x, direction.y, direction.z, t0, t1));
    QX_CHECK(processor.AddAttributesToObject(number, made.get()));
    result.reset(made.release());
    return 1000;
}

} // namespace

long QxSpxStepProcessor::ProcessOffsetCurve2d(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_offset_curve_2d const* offset = instance ? instance->Get_offset_curve_2d() : nullptr;
    QX_CHECK_ASSERT(offset);
    // A 2D offset lies in the XY plane, so the Z axis serves as the direction that the 3D form
    // reads from the file.
    QX_CHECK(my_OffsetCurve(*this, number, offset->basis_curve.number, offset->distance, QxMakeVector(0, 0, 1),
                            result));
    return 1000;
}

long QxSpxStepProcessor::ProcessOffsetCurve3d(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_offset_curve_3d const* offset = instance ? instance->Get_offset_curve_3d() : nullptr;
    QX_CHECK_ASSERT(offset);
    point direction;
    QX_CHECK(GetDirection(offset->ref_direction.number, direction));
    QX_CHECK(my_OffsetCurve(*this, number, offset->basis_curve.number, offset->distance, direction, result));
    return 1000;
}

// ---------------------------------------------------------------------------
// Geometric sets and wireframes
// ---------------------------------------------------------------------------

long QxSpxStepProcessor::ProcessGeometricSet(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_geometric_set const* set = instance ? instance->Get_geometric_set() : nullptr;
    QX_CHECK_ASSERT(set);
    QxStdAutoPtr<QxSpxIgesCollection> made(new QxSpxIgesCollection(true));
    if (!made.get())
        return QX_FAIL(1002);
    for (std::uint32_t i = 0; i < set->elements.size(); ++i) {
        unsigned int const element = set->elements[i].number;
        Result object;
        // Elements that fail do not fail the set: each is warned about and left out. The set may
        // therefore come back empty and still be a success. After AddObject the collection owns
        // the object, hence the release.
        if (Process(element, object) == 1000) {
            QX_CHECK(made->AddObject(element, object.get()));
            object.release();
            continue;
        }
        QxStepBase const* e = Lookup(element);
        // A bare line has no ends and cannot be made like the other elements. It is replaced by
        // the piece from its point to point plus direction: a point (1, 0, 0) with vector (0, 2,
        // 0) gives a segment from (1, 0, 0) to (1, 2, 0).
        if (e && e->GetType() == QxStepType_line) {
            QX_CHECK(Warn(QX_MESSAGE_WARNING, "Infinite line found in geometric set #%d -- taking range from 0 to 1",
                          number));
            point pnt, dir;
            QX_CHECK(QxStepLine(*this, e, pnt, dir));
            QxStdAutoPtr<QxSpxObject> straight(new QxSpxStraight(pnt, pnt + dir));
            if (!straight.get())
                return QX_FAIL(1002);
            QX_CHECK(made->AddObject(element, straight.get()));
            straight.release();
            continue;
        }
        QX_CHECK(Warn(QX_MESSAGE_WARNING, "In geometric set #%d, unable to process entity #%d", number, element));
    }
    QX_CHECK(AddAttributesToObject(number, made.get()));
    result.reset(made.release());
    return 1000;
}

namespace {

// Shared by wireframe models and edge sets, which differ in the member list and the wording of the
// warning. The message must hold two %d fields, the group's number first and the member's second,
// since it is used as the format.
long my_EdgeGroup(QxSpxStepProcessor& processor, unsigned int number, QxStdVector<QxStepPointer> const& members,
                  char const* message, QxAbstractMessageLogger& logger, QxSpxStepProcessor::Result& result)
{
    QxStdAutoPtr<QxSpxIgesCollection> made(new QxSpxIgesCollection(true));
    if (!made.get())
        return QX_FAIL(1002);
    for (std::uint32_t i = 0; i < members.size(); ++i) {
        QxSpxStepProcessor::Result object;
        if (processor.Process(members[i].number, object) == 1000) {
            QX_CHECK(made->AddObject(members[i].number, object.get()));
            object.release();
            continue;
        }
        // A member that cannot be converted is reported and skipped, and the group goes on without
        // it. An error in adding a converted member, or in sending the message, does end the call.
        QxStdString text;
        QX_CHECK(QxStepFormat(text, message, number, members[i].number));
        QX_CHECK(logger.Send(QX_MESSAGE_WARNING, text));
    }
    QX_CHECK(processor.AddAttributesToObject(number, made.get()));
    result.reset(made.release());
    return 1000;
}

} // namespace

long QxSpxStepProcessor::ProcessEdgeBasedWireframeModel(unsigned int number, QxStepBase const* instance,
                                                        Result& result)
{
    QxStep_edge_based_wireframe_model const* model = instance ? instance->Get_edge_based_wireframe_model() : nullptr;
    QX_CHECK_ASSERT(model);
    QX_CHECK(my_EdgeGroup(*this, number, model->ebwm_boundary,
                          "In edge based wireframe model #%d, unable to add edge #%d", logger, result));
    return 1000;
}

long QxSpxStepProcessor::ProcessConnectedEdgeSet(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_connected_edge_set const* set = instance ? instance->Get_connected_edge_set() : nullptr;
    QX_CHECK_ASSERT(set);
    QX_CHECK(my_EdgeGroup(*this, number, set->ces_edges, "In connected edge set #%d, unable to add edge #%d", logger,
                          result));
    return 1000;
}
