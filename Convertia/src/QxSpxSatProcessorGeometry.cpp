// SAT geometry as neutral curves and surfaces: B-spline data, the analytic
// surfaces, curves trimmed to their edges, and spline surfaces of every
// subtype with their approximations.

static char const* const kSource = "QxSpxSatProcessorGeometry";
#include "QxSpxSatInternal.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

double const kPi = 3.14159265358979323846;

// The order of the operands matters: callers build right-handed frames with Cross(normal, x), so
// swapping them would turn the y axis round. With a = (0, 0, 1) and b = (1, 0, 0) the result is
// (0, 1, 0).
point Cross(point const& a, point const& b)
{
    return QxMakeVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Callers pass axis vectors whose length carries a size, such as the major axis of an ellipse or
// the u derivative of a plane, so this must be read before anything scales the vector to unit
// length.
double Length(point const& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

bool IsFull(QxStdString const& form) { return QxSatIs(form, "full"); }

// A new neutral object of class T handed to the holder.
template <class T, class H>
long New(QxStdAutoPtr<H>& holder, T*& made)
{
    // The holder owns the object and made is a plain pointer for the caller to set it up through.
    // Callers finish that setup before they give the holder to a swap, inversion or
    // reparameterization, because those steps work on the holder and not on made. In this code
    // 1000 is success, 1001 is input that cannot be converted and 1002 is a failed allocation.
    made = new T;
    if (!made)
        return SAT_FAIL(1002);
    holder.reset(made);
    return 1000;
}

// The intcurve subtype behind a curve definition, or null.
QxSatCurveIntcurve const* AsIntcurve(QxSatCurveBase const& c)
{
    // Both tests are needed: the tag says what the record claims to be, and CanSafelyCastToType
    // confirms that the static_cast fits the object.
    return c.GetType() == QX_SAT_CURVE_INTCURVE && c.CanSafelyCastToType(QX_SAT_CURVE_INTCURVE)
               ? static_cast<QxSatCurveIntcurve const*>(&c)
               : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Points, knots and tolerances
// ---------------------------------------------------------------------------

point QxMakePoint(QxSatPosition const& position) { return QxMakePoint(position.x, position.y, position.z); }
// A vector goes through the three-number QxMakeVector and a position through QxMakePoint, so
// directions and locations keep separate construction paths although both end up as point. No
// scaling is done here, so a major axis keeps its length.
point QxMakeVector(QxSatVector const& vector) { return QxMakeVector(vector.x, vector.y, vector.z); }
point QxMakeVector(QxSatUnitVector const& vector) { return QxMakeVector(vector.x, vector.y, vector.z); }

// Expands (value, multiplicity) pairs into a flat knot vector and adds one extra copy of the first
// and of the last value. The pairs (0, 3), (1, 3) become 0 0 0 0 1 1 1 1, the eight knots that a
// cubic with four poles needs. The array is allocated through holder, so the caller must keep
// holder alive for as long as it reads the knots.
long MakeKnots(QxStdVector<QxStdPair<double, unsigned int> > const& knots, QxSpxStack& holder, unsigned int& count,
               double*& array)
{
    SAT_CHECK(QxFOIsOkay(knots));
    // Starts at 2 for the two extra end knots. The sum is kept in 64 bits so that large
    // multiplicities cannot wrap round before the comparison with INT_MAX.
    std::uint64_t total = 2;
    for (unsigned int i = 0; i < knots.size(); ++i)
        total += knots[i].second;
    // An empty list has to stop here, because the first and last pairs are read below without
    // another test. The upper limit keeps the cast to int for the allocation exact.
    if (knots.size() == 0 || total > static_cast<std::uint64_t>(INT_MAX))
        return SAT_FAIL(1001);
    array = S_getr1d(static_cast<int>(total), holder());
    if (!array)
        return SAT_FAIL(1002);
    unsigned int k = 0;
    array[k++] = knots[0].first;
    for (unsigned int i = 0; i < knots.size(); ++i)
        for (unsigned int j = 0; j < knots[i].second; ++j)
            array[k++] = knots[i].first;
    array[k++] = knots[knots.size() - 1].first;
    count = k;
    return 1000;
}

// Gives the fit tolerance that belongs to the stored form of the curve, or 0.0 when there is none
// to report. CreateAndTrimCurveProcessEdge takes 0.0 as "use the file's tolerance", so 0.0 here
// does not mean an exact curve.
double GetIntcurveTolerance(int version, QxSatCurveIntcurve const& intcurve)
{
    QxSatSubtype const* sub = intcurve.m_subtype;
    if (!sub)
        return 0.0;
    // Only these subtypes are read through the common intcur data; a subtype outside the list
    // reports no tolerance.
    switch (sub->GetType()) {
    case QX_SAT_SUBTYPE_INTCUR:
    case QX_SAT_SUBTYPE_EXACTCUR:
    case QX_SAT_SUBTYPE_INTINTCUR:
    case QX_SAT_SUBTYPE_PARINTCUR:
    case QX_SAT_SUBTYPE_SURFINTCUR:
        break;
    default:
        return 0.0;
    }
    if (!sub->CanSafelyCastToType(QX_SAT_SUBTYPE_INTCUR))
        return 0.0;
    QxSatSubtypeIntcur const& intcur = static_cast<QxSatSubtypeIntcur const&>(*sub);
    // Before version 500 the form is not consulted, so the fit tolerance counts whatever
    // m_approxForm holds. From 500 on it counts only for the full form, and the summary form has a
    // field of its own.
    if (version < 500 || IsFull(intcur.m_approxForm))
        return intcur.m_fitTolerance;
    if (QxSatIs(intcur.m_approxForm, "summary"))
        return intcur.m_summaryFitTolerance;
    return 0.0;
}

// Versions below 103 report 0.0, versions 103 to 499 report the fit tolerance whatever the form,
// and later versions report it only for the full form. A summary surface at version 500 therefore
// gives 0.0, unlike a summary curve in GetIntcurveTolerance.
double GetSplsurTolerance(int version, QxSatSubtypeSplsur const& splsur)
{
    if (version >= 103 && (version < 500 || IsFull(splsur.m_approxForm)))
        return splsur.m_fitTolerance;
    return 0.0;
}

// Tells how far the surface behind a record may lie from its exact shape. A null record, an
// analytic surface and a spline subtype without a case below all give 0.0, so a caller cannot tell
// "exact" from "not known" by the result.
double GetSurfaceTolerance(int version, QxSatEntityBase const* surfaceRecord, double fileTolerance)
{
    if (!surfaceRecord || surfaceRecord->GetType() != QX_SAT_ENTITY_SPLINE ||
        !surfaceRecord->CanSafelyCastToType(QX_SAT_ENTITY_SPLINE))
        return 0.0;
    QxSatSubtype const* sub = static_cast<QxSatEntitySpline const*>(surfaceRecord)->m_surface.m_subtype;
    if (!sub)
        return 0.0;
    switch (sub->GetType()) {
    case QX_SAT_SUBTYPE_SPLSUR:
    case QX_SAT_SUBTYPE_EXACTSUR:
        return sub->CanSafelyCastToType(QX_SAT_SUBTYPE_SPLSUR)
                   ? GetSplsurTolerance(version, static_cast<QxSatSubtypeSplsur const&>(*sub))
                   : 0.0;
    case QX_SAT_SUBTYPE_ROTSUR:
        // Before version 500 ProcessRotsur does not use the stored approximation but revolves the
        // profile itself, so the fit tolerance of that approximation would not describe the
        // surface made.
        if (version < 500)
            return 0.0;
        return GetSplsurTolerance(version, static_cast<QxSatSubtypeRotsur const&>(*sub).m_splineData);
    case QX_SAT_SUBTYPE_SKINSUR:
        return GetSplsurTolerance(version, static_cast<QxSatSubtypeSkinsur const&>(*sub).m_splineData);
    case QX_SAT_SUBTYPE_SWEEPSUR:
        // A sweep gets a tolerance derived from the file's and not from its own spline data: a
        // file tolerance of 1e-6 gives 1e-4.
        return 100.0 * fileTolerance;
    default:
        return 0.0;
    }
}

// ---------------------------------------------------------------------------
// B-spline data
// ---------------------------------------------------------------------------

long QxSpxSatProcessor::MakeCurve(QxSatBSplineCurve const* data, double const* start, double const* end,
                                  curve*& result)
{
    // Builds a raw library curve in m_workspace from flat control values. The checks run before
    // anything is read by index: the dimension must be 2 or 3, the values must divide evenly into
    // poles, and the knot count must agree with the pole count. Null start or end means the first
    // or last knot. On failure result is left as it was.
    if (!data)
        return SAT_FAIL(1001);
    if (data->m_dimension != 2 && data->m_dimension != 3)
        return SAT_FAIL(1001);
    SAT_CHECK(QxFOIsOkay(data->m_controlValues));
    SAT_CHECK(QxFOIsOkay(data->m_knots));
    // Each pole takes its coordinates plus one value for the weight if the curve is rational. A
    // rational 3D curve has width 4, so 16 values make 4 poles, while 18 values are refused
    // because they leave a remainder.
    unsigned int const width = data->m_dimension + (data->m_rational ? 1u : 0u);
    std::uint64_t const values = data->m_controlValues.size();
    std::uint64_t const n = values / width;
    if (n == 0 || values % width != 0 || n > static_cast<std::uint64_t>(INT_MAX))
        return SAT_FAIL(1001);
    QxSpxStack local;
    unsigned int count = 0;
    double* knots = nullptr;
    SAT_CHECK(MakeKnots(data->m_knots, local, count, knots));
    // The knots the file gives must carry exactly the control points it gives.
    if (n + data->m_degree + 1 != count)
        return SAT_FAIL(1001);
    double* weights = S_getr1d(static_cast<int>(n), local());
    point* poles = S_getp1d(static_cast<int>(n), local());
    if (!weights || !poles)
        return SAT_FAIL(1002);
    std::uint64_t k = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        double const x = data->m_controlValues[k++];
        double const y = data->m_controlValues[k++];
        // Parameter curves have two coordinates and get z = 0, so the same code serves curves in
        // space and curves in the uv plane of a surface.
        double const z = data->m_dimension == 3 ? data->m_controlValues[k++] : 0.0;
        double const w = data->m_rational ? data->m_controlValues[k++] : 1.0;
        // Written as !(w > 0.0), and with the finite test, so that zero, negative, infinite and
        // NaN weights are all refused.
        if (!std::isfinite(w) || !(w > 0.0))
            return SAT_FAIL(1001);
        poles[i] = QxMakePoint(x, y, z);
        weights[i] = w;
    }
    // This follows the loop because it works on the complete set of weights, not on one at a time.
    SAT_CHECK(NormalizeWeightsIfOutOfRange(weights, static_cast<unsigned int>(n)));
    double range[2];
    // A bound the caller does not give falls back to the end of the knots, so a curve without an
    // interval keeps its whole length.
    range[0] = start ? *start : data->m_knots[0].first;
    range[1] = end ? *end : data->m_knots[data->m_knots.size() - 1].first;
    // An interval that ends at or before the first knot belongs to the curve run backwards, with
    // parameters negated. It is mirrored back onto the knots: with knots from 0 to 4, the interval
    // [-4, 0] becomes [0, 4] and [-3, -1] becomes [1, 3].
    if (range[1] <= knots[0]) {
        double const s = -range[1];
        range[1] = -range[0];
        range[0] = s;
    }
    // A bound that differs from a knot only by rounding is moved onto it before the library trims
    // there, so this has to come after the mirroring above and before the call below. It works on
    // the expanded knots, not on the pairs.
    QxAdjustIfNearKnot(count, knots, range[0]);
    QxAdjustIfNearKnot(count, knots, range[1]);
    curve* made = nullptr;
    SAT_CHECK(MakeRawCurve(m_workspace, made));
    // The library takes the highest pole index and not the number of poles, so 4 poles are passed
    // as 3.
    if (N_igs126(static_cast<int>(n) - 1, static_cast<short>(data->m_degree), knots, weights, poles, range, made,
                 m_workspace) != 0)
        return SAT_FAIL(ConvertSpxErrorToGkStatus());
    result = made;
    return 1000;
}

// Adds an interval, a direction and an owning wrapper to the raw curve above. Missing interval
// ends are passed as null, which selects the end knots.
long QxSpxSatProcessor::MakeCurve(QxSatBSplineCurve const& data, QxSatInterval const& interval, bool reversed,
                                  QxStdAutoPtr<QxSpxCurve>& result)
{
    curve* made = nullptr;
    SAT_CHECK(MakeCurve(&data, interval.m_hasStart ? &interval.m_start : nullptr,
                        interval.m_hasEnd ? &interval.m_end : nullptr, made));
    // Reversal also negates the parameters: a curve on [2, 5] ends up on [-5, -2], and the point
    // that was at t is found at -t. CreateAndTrimCurveProcessEdge relies on this when it trims a
    // reversed curve with the parameters of its edge, so the shift of the knots must stay together
    // with the reversal.
    if (reversed) {
        if (N_currev(made, made, m_workspace) != 0)
            return SAT_FAIL(ConvertSpxErrorToGkStatus());
        double a = 0.0, b = 0.0;
        U_curpar(made, &a, &b);
        if (U_curkts(made, -b, -a) != 0)
            return SAT_FAIL(ConvertSpxErrorToGkStatus());
    }
    QxSpxCURVE* wrapped = new QxSpxCURVE(made, m_workspace);
    if (!wrapped)
        return SAT_FAIL(1002);
    result.reset(wrapped);
    return 1000;
}

// Does for surfaces what the curve version does, but always over the full knot range and always
// with three coordinates. The sizes of the grid come from the knots, and the file's control values
// are then checked against them, because the record gives no pole counts that are read here.
long QxSpxSatProcessor::MakeSurface(QxSatBSplineSurface const& data, QxStdAutoPtr<QxSpxSurface>& result)
{
    SAT_CHECK(QxFOIsOkay(data.m_controlValues));
    SAT_CHECK(QxFOIsOkay(data.m_knotsU));
    SAT_CHECK(QxFOIsOkay(data.m_knotsV));
    QxSpxStack local;
    unsigned int uCount = 0, vCount = 0;
    double* uKnots = nullptr;
    double* vKnots = nullptr;
    SAT_CHECK(MakeKnots(data.m_knotsU, local, uCount, uKnots));
    SAT_CHECK(MakeKnots(data.m_knotsV, local, vCount, vKnots));
    // With fewer than degree + 2 knots no pole would be left, and the unsigned subtraction below
    // would wrap to a huge number when the knots fall short.
    if (uCount < data.m_degreeU + 2 || vCount < data.m_degreeV + 2)
        return SAT_FAIL(1001);
    std::uint64_t const nu = uCount - data.m_degreeU - 1;
    std::uint64_t const nv = vCount - data.m_degreeV - 1;
    unsigned int const width = data.m_rational ? 4u : 3u;
    // The grid the knots call for must be the grid the file gives.
    if (nu * nv * width != data.m_controlValues.size() || nu * nv > static_cast<std::uint64_t>(INT_MAX))
        return SAT_FAIL(1001);
    double** weights = S_getr2d(static_cast<int>(nu), static_cast<int>(nv), local());
    point** poles = S_getp2d(static_cast<int>(nu), static_cast<int>(nv), local());
    if (!weights || !poles)
        return SAT_FAIL(1002);
    std::uint64_t k = 0;
    // In the file u runs fastest, while the library array is indexed [u][v]. The v loop must
    // therefore be the outer one; exchanging the loops would transpose the grid.
    for (std::uint64_t v = 0; v < nv; ++v)
        for (std::uint64_t u = 0; u < nu; ++u) {
            double const x = data.m_controlValues[k++];
            double const y = data.m_controlValues[k++];
            double const z = data.m_controlValues[k++];
            double const w = data.m_rational ? data.m_controlValues[k++] : 1.0;
            if (!std::isfinite(w) || !(w > 0.0))
                return SAT_FAIL(1001);
            poles[u][v] = QxMakePoint(x, y, z);
            weights[u][v] = w;
        }
    // The ranges come from the pairs and are then snapped to the expanded knots, so that they
    // agree exactly with the knot values given to the library.
    double uRange[2] = {data.m_knotsU[0].first, data.m_knotsU[data.m_knotsU.size() - 1].first};
    double vRange[2] = {data.m_knotsV[0].first, data.m_knotsV[data.m_knotsV.size() - 1].first};
    for (int i = 0; i < 2; ++i) {
        QxAdjustIfNearKnot(uCount, uKnots, uRange[i]);
        QxAdjustIfNearKnot(vCount, vKnots, vRange[i]);
    }
    surface* made = nullptr;
    SAT_CHECK(MakeRawSurface(m_workspace, made));
    if (N_igs128(static_cast<int>(nu) - 1, static_cast<int>(nv) - 1, static_cast<short>(data.m_degreeU),
                 static_cast<short>(data.m_degreeV), uKnots, vKnots, weights, poles, uRange, vRange, made,
                 m_workspace) != 0)
        return SAT_FAIL(ConvertSpxErrorToGkStatus());
    QxSpxSURFACE* wrapped = new QxSpxSURFACE(made, m_workspace);
    if (!wrapped)
        return SAT_FAIL(1002);
    result.reset(wrapped);
    // The surface is already in result at this point, because PeriodicSurface works on the holder.
    // Only the directions marked periodic in the data are passed as such.
    if (data.m_periodicU || data.m_periodicV)
        SAT_CHECK(QxSpxPeriodicSurface::PeriodicSurface(result, data.m_periodicU, data.m_periodicV));
    return 1000;
}

// Builds the stored spline of a spline surface. From version 500 on only the full form has a
// spline that is used, so the summary and other forms return 1001; callers that can rebuild the
// surface from its definition test StoredInFull first and do not come here.
long QxSpxSatProcessor::MakeSurface(QxSatSubtypeSplsur const& splsur, QxStdAutoPtr<QxSpxSurface>& result)
{
    if (m_file.GetVersion() >= 500 && !IsFull(splsur.m_approxForm))
        return 1001;
    if (!splsur.m_approxSurface.get())
        return SAT_FAIL(1001);
    SAT_CHECK(MakeSurface(*splsur.m_approxSurface, result));
    return 1000;
}

// ---------------------------------------------------------------------------
// Analytic surfaces
// ---------------------------------------------------------------------------

long QxSpxSatProcessor::MakePlane(QxSatSurfacePlane const& record, QxStdAutoPtr<QxSpxSurface>& result) const
{
    point const root = QxMakePoint(record.m_rootPoint);
    point const normal = QxMakeVector(record.m_normal);
    point const d = QxMakeVector(record.m_uDerivative);
    QxSpxPlane* plane = nullptr;
    QxStdAutoPtr<QxSpxSurface> made;
    SAT_CHECK(New(made, plane));
    if (m_file.GetVersion() <= 102 ||
        (std::fabs(d.x) < 1e-12 && std::fabs(d.y) < 1e-12 && std::fabs(d.z) < 1e-12)) {
        SAT_CHECK(plane->SetPlane(root, normal));
        SAT_CHECK(QxSpxIgnoreParameterizationSurface::MarkParameterizationBad(made));
    } else {
        QxCoordinateSystem system;
        SAT_CHECK(system.SetSystem(root, d, Cross(normal, d)));
        // The length of the u derivative is the scale of the parameters, so a derivative of length
        // 2 passes 2 here and not 1.
        SAT_CHECK(plane->SetPlane(system, 0.0, 0.0, 0.0, 0.0, Length(d)));
    }
    // The four numbers are scale and offset for u, then for v, so only v changes sign.
    if (record.m_reverseV)
        SAT_CHECK(QxSpxReparameterizedSurface::ReparameterizeSurface(made, 1.0, 0.0, -1.0, 0.0));
    // The surface is assembled in made and handed over only at the end, so a failed step leaves
    // result untouched. The other analytic surfaces do the same.
    result.reset(made.release());
    return 1000;
}

// The radius may be negative; its sign is a statement about orientation, not size. A radius of -5
// makes a sphere of radius 5 that is inverted once more at the end.
long QxSpxSatProcessor::MakeSphere(QxSatSurfaceSphere const& record, QxStdAutoPtr<QxSpxSurface>& result) const
{
    double const r = record.m_radius;
    QxSpxSphere* sphere = nullptr;
    QxStdAutoPtr<QxSpxSurface> made;
    SAT_CHECK(New(made, sphere));
    if (m_file.GetVersion() <= 102) {
        SAT_CHECK(sphere->SetSphere(QxMakePoint(record.m_centre), std::fabs(r)));
        SAT_CHECK(QxSpxIgnoreParameterizationSurface::MarkParameterizationBad(made));
    } else {
        QxCoordinateSystem system;
        SAT_CHECK(system.SetSystemNormal(QxMakePoint(record.m_centre), QxMakeVector(record.m_pole),
                                         QxMakeVector(record.m_uvOrigin)));
        SAT_CHECK(sphere->SetSphere(system, std::fabs(r)));
        // Exchanging u and v also reverses the cross product of the two derivatives, and with it
        // the normal. The inversion that follows makes up for that, so the two lines belong
        // together.
        SAT_CHECK(QxSpxSwappedSurface::SwapSurface(made));
        SAT_CHECK(QxSpxInvertedSurface::InvertSurface(made));
    }
    if (r < 0.0)
        SAT_CHECK(QxSpxInvertedSurface::InvertSurface(made));
    result.reset(made.release());
    return 1000;
}

// Both radii may be negative. Their absolute values shape the torus, and their signs only decide
// the orientation. Files before version 103 have no uv origin, so the frame is made from the
// normal alone and the parameterization is marked as bad.
long QxSpxSatProcessor::MakeTorus(QxSatSurfaceTorus const& record, QxStdAutoPtr<QxSpxSurface>& result) const
{
    int const version = m_file.GetVersion();
    double const R = record.m_majorRadius, r = record.m_minorRadius;
    QxCoordinateSystem system;
    if (version >= 103)
        SAT_CHECK(system.SetSystemNormal(QxMakePoint(record.m_centre), QxMakeVector(record.m_normal),
                                         QxMakeVector(record.m_uvOrigin)));
    else
        SAT_CHECK(system.SetSystemNormal(QxMakePoint(record.m_centre), QxMakeVector(record.m_normal)));
    QxSpxTorus* torus = nullptr;
    QxStdAutoPtr<QxSpxSurface> made;
    SAT_CHECK(New(made, torus));
    // When the minor radius is the larger one the tube crosses the axis, and the torus has to be
    // made as a degenerate one. Radii 5 and 2 take the first branch, 2 and 3 the second, and equal
    // radii the first.
    if (std::fabs(R) >= std::fabs(r))
        SAT_CHECK(torus->SetTorus(system, std::fabs(R), std::fabs(r)));
    else
        SAT_CHECK(torus->SetDegenerateTorus(system, std::fabs(R), std::fabs(r), true));
    // The orientation changes only if the signs differ: R = -2 with r = 3 inverts the surface,
    // while R = -2 with r = -3 does not.
    if ((R < 0.0) != (r < 0.0))
        SAT_CHECK(QxSpxInvertedSurface::InvertSurface(made));
    if (version >= 103) {
        // As with the sphere, the inversion makes up for the normal that the exchange of u and v
        // turns round.
        SAT_CHECK(QxSpxInvertedSurface::InvertSurface(made));
        SAT_CHECK(QxSpxSwappedSurface::SwapSurface(made));
    } else {
        SAT_CHECK(QxSpxIgnoreParameterizationSurface::MarkParameterizationBad(made));
    }
    result.reset(made.release());
    return 1000;
}

// Makes a cone, or a cylinder when the half angle is practically zero, from its base ellipse. The
// semi-axes are the length of the major axis and that length times the ratio, so a major axis of
// length 4 with ratio 0.5 gives 4 and 2.
long QxSpxSatProcessor::MakeCone(QxSatSurfaceCone const& record, QxStdAutoPtr<QxSpxSurface>& result) const
{
    QxSatCurveEllipse const& base = record.m_baseEllipse;
    point const major = QxMakeVector(base.m_majorAxis);
    double const a = Length(major);
    double const b = base.m_radiusRatio * a;
    QxCoordinateSystem system;
    SAT_CHECK(system.SetSystemNormal(QxMakePoint(base.m_centre), QxMakeVector(base.m_normal), major));
    bool const cylinder = std::fabs(record.m_sineAngle) < 1e-10;
    QxStdAutoPtr<QxSpxSurface> made;
    if (cylinder) {
        QxSpxCylinder* c = nullptr;
        SAT_CHECK(New(made, c));
        SAT_CHECK(c->SetCylinder(system, a, b, 0.0, record.m_uScale));
    } else {
        // Using both sine and cosine keeps the quadrant, which the sine alone would lose: a sine
        // of 0.5 with a cosine of -0.866 gives 150 degrees and not 30.
        double const alpha = std::atan2(record.m_sineAngle, record.m_cosineAngle);
        QxSpxCone* c = nullptr;
        SAT_CHECK(New(made, c));
        // The u scale is multiplied by the cosine of the half angle for a cone, while the cylinder
        // above takes it as it is. With a scale of 10 and a half angle of 60 degrees the value
        // passed is 5.
        SAT_CHECK(c->SetCone(system, a, b, alpha, 0.0, 0.0, record.m_uScale * std::cos(alpha)));
    }
    // The factor on the first parameter equals 180 / pi, the ratio between degrees and radians;
    // the second parameter only changes sign when the record is reversed. This must come before
    // the swap, since afterwards the two scales would fall on the opposite parameters.
    SAT_CHECK(QxSpxReparameterizedSurface::ReparameterizeSurface(made, 57.29577951308232, 0.0,
                                                                 record.m_reversed ? -1.0 : 1.0, 0.0));
    SAT_CHECK(QxSpxSwappedSurface::SwapSurface(made));
    // The inversion again makes up for the swap. A cylinder with a negative cosine omits it and so
    // ends up facing the other way; a cone does not need the exception, because the sign of its
    // cosine is already in alpha.
    if (!(cylinder && record.m_cosineAngle < 0.0))
        SAT_CHECK(QxSpxInvertedSurface::InvertSurface(made));
    result.reset(made.release());
    return 1000;
}

// Chooses the builder by the type tag. A spline leads on through MakeSpline to
// ProcessSplineSubtype, which can come back here for the base of an offset surface, the support of
// a blend or the surface under a parameter curve, so the calls are recursive.
long QxSpxSatProcessor::MakeSurface(QxSatSurfaceBase const& record, QxStdAutoPtr<QxSpxSurface>& result)
{
    QxSatTypeTag const tag = record.GetType();
    if (!record.CanSafelyCastToType(tag))
        return SAT_FAIL(1001);
    switch (tag) {
    case QX_SAT_SURFACE_PLANE:
        SAT_CHECK(MakePlane(static_cast<QxSatSurfacePlane const&>(record), result));
        return 1000;
    case QX_SAT_SURFACE_SPHERE:
        SAT_CHECK(MakeSphere(static_cast<QxSatSurfaceSphere const&>(record), result));
        return 1000;
    case QX_SAT_SURFACE_TORUS:
        SAT_CHECK(MakeTorus(static_cast<QxSatSurfaceTorus const&>(record), result));
        return 1000;
    case QX_SAT_SURFACE_CONE:
        SAT_CHECK(MakeCone(static_cast<QxSatSurfaceCone const&>(record), result));
        return 1000;
    case QX_SAT_SURFACE_SPLINE:
        SAT_CHECK(MakeSpline(static_cast<QxSatSurfaceSpline const&>(record), result));
        return 1000;
    default:
        return SAT_FAIL(1001);
    }
}

namespace {

// The surface part of a surface record of class E, made into a neutral
// object by make.
template <class E, class Make>
long ProcessSurfaceRecord(QxSatEntityBase* record, QxSatTypeTag tag, QxStdAutoPtr<QxSpxObject>& object, Make make)
{
    // The record is used without a null test, so it must exist. The surface is first made under
    // its own type and moved to the general holder only when make has succeeded.
    if (!record->CanSafelyCastToType(tag))
        return SAT_FAIL(1001);
    QxStdAutoPtr<QxSpxSurface> surface;
    SAT_CHECK(make(static_cast<E*>(record)->m_surface, surface));
    object.reset(surface.release());
    return 1000;
}

} // namespace

// The lambda is needed because MakePlane is a private step of this object's conversion with access
// to the file, while the template is a free function. The integer argument is not used; it keeps
// the signature in line with the other record handlers.
long QxSpxSatProcessor::ProcessPlane(int, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object)
{
    return ProcessSurfaceRecord<QxSatEntityPlane>(record, QX_SAT_ENTITY_PLANE, object,
                                                  [this](QxSatSurfacePlane const& s, QxStdAutoPtr<QxSpxSurface>& r) {
                                                      return MakePlane(s, r);
                                                  });
}

long QxSpxSatProcessor::ProcessSphere(int, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object)
{
    return ProcessSurfaceRecord<QxSatEntitySphere>(
        record, QX_SAT_ENTITY_SPHERE, object,
        [this](QxSatSurfaceSphere const& s, QxStdAutoPtr<QxSpxSurface>& r) { return MakeSphere(s, r); });
}

long QxSpxSatProcessor::ProcessTorus(int, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object)
{
    return ProcessSurfaceRecord<QxSatEntityTorus>(record, QX_SAT_ENTITY_TORUS, object,
                                                  [this](QxSatSurfaceTorus const& s, QxStdAutoPtr<QxSpxSurface>& r) {
                                                      return MakeTorus(s, r);
                                                  });
}

long QxSpxSatProcessor::ProcessCone(int, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object)
{
    return ProcessSurfaceRecord<QxSatEntityCone>(record, QX_SAT_ENTITY_CONE, object,
                                                 [this](QxSatSurfaceCone const& s, QxStdAutoPtr<QxSpxSurface>& r) {
                                                     return MakeCone(s, r);
                                                 });
}

// The surface of the record may be of any spline subtype, so the failure codes here include those
// for subtypes that ProcessSplineSubtype refuses.
long QxSpxSatProcessor::ProcessSpline(int, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object)
{
    return ProcessSurfaceRecord<QxSatEntitySpline>(
        record, QX_SAT_ENTITY_SPLINE, object,
        [this](QxSatSurfaceSpline const& s, QxStdAutoPtr<QxSpxSurface>& r) { return MakeSpline(s, r); });
}

// ---------------------------------------------------------------------------
// Curves
// ---------------------------------------------------------------------------

long QxSpxSatProcessor::MakeCurve(QxSatCurveBase const& record, QxStdAutoPtr<QxSpxCurve>& result)
{
    // Makes a whole curve, without the ends of an edge. Only intcurves and ellipses are accepted:
    // a straight line has no extent of its own and needs the bounds that
    // CreateAndTrimCurveProcessEdge is given.
    QxSatTypeTag const tag = record.GetType();
    if (!record.CanSafelyCastToType(tag))
        return SAT_FAIL(1001);
    if (tag == QX_SAT_CURVE_INTCURVE) {
        SAT_CHECK(MakeCurve(static_cast<QxSatCurveIntcurve const&>(record), result));
        return 1000;
    }
    if (tag != QX_SAT_CURVE_ELLIPSE)
        return SAT_FAIL(1001);
    QxSatCurveEllipse const& e = static_cast<QxSatCurveEllipse const&>(record);
    point const major = QxMakeVector(e.m_majorAxis);
    point const normal = QxMakeVector(e.m_normal);
    double const a = Length(major);
    QxCoordinateSystem system;
    // The y axis is normal x major, which makes the frame right-handed with the normal as z. The
    // reversed ellipse of an edge uses the same construction with the normal negated.
    SAT_CHECK(system.SetSystem(QxMakePoint(e.m_centre), major, Cross(normal, major), normal));
    QxSpxCurve* made = nullptr;
    point const none = QxMakePoint(0.0, 0.0, 0.0);
    // No end points are given, so both flags are false and none is only there to fill the
    // arguments. The parameters run from 0 to 2 pi, which closes the ellipse.
    SAT_CHECK(MakeEllipse(system, a, e.m_radiusRatio * a, false, none, 0.0, false, none, 6.283185307179586, true,
                          made));
    result.reset(made);
    return 1000;
}

// Goes from an intcurve to the data of its subtype, with the reversal of the intcurve passed along
// so that it is applied where the spline is made. An unknown subtype is reported in the log by
// name before the conversion fails.
long QxSpxSatProcessor::MakeCurve(QxSatCurveIntcurve const& intcurve, QxStdAutoPtr<QxSpxCurve>& result)
{
    QxSatSubtype const* sub = intcurve.m_subtype;
    if (!sub)
        return SAT_FAIL(1001);
    if (sub->GetType() == QX_SAT_SUBTYPE_UNKNOWN) {
        QxStdString text("Do not know how to create subtype entity of type ");
        text += sub->GetTypeName();
        text += " (unknown)";
        SAT_CHECK(QxFOIsOkay(text));
        SAT_CHECK(m_logger.Send(QX_MESSAGE_ERROR, text));
        return SAT_FAIL(1001);
    }
    // A parintcur lies on one chosen surface, so the flag for that surface has to go along. This
    // test must precede the general intcur case below, which always takes the first surface.
    if (sub->GetType() == QX_SAT_SUBTYPE_PARINTCUR && sub->CanSafelyCastToType(QX_SAT_SUBTYPE_PARINTCUR)) {
        QxSatSubtypeParintcur const& par = static_cast<QxSatSubtypeParintcur const&>(*sub);
        SAT_CHECK(MakeCurve(par, par.m_onSurface1, intcurve.m_reversed, result));
        return 1000;
    }
    if (!sub->CanSafelyCastToType(QX_SAT_SUBTYPE_INTCUR))
        return SAT_FAIL(1001);
    SAT_CHECK(MakeCurve(static_cast<QxSatSubtypeIntcur const&>(*sub), intcurve.m_reversed, result));
    return 1000;
}

// Prefers the stored 3D spline, and takes it whatever the form before version 500. Without a full
// spline the curve is made from its parameter curve on the first surface, and both of these must
// then be present.
long QxSpxSatProcessor::MakeCurve(QxSatSubtypeIntcur const& subtype, bool reversed, QxStdAutoPtr<QxSpxCurve>& result)
{
    int const version = m_file.GetVersion();
    if (version < 500 || IsFull(subtype.m_approxForm)) {
        QxSatInterval interval;
        // The range is taken from the record only from version 107 on; older files go on with a
        // default interval.
        if (version >= 107)
            interval = subtype.m_range;
        SAT_CHECK(MakeCurve(subtype.m_approxCurve.get() ? *subtype.m_approxCurve : QxSatBSplineCurve(), interval,
                            reversed, result));
        return 1000;
    }
    if (!subtype.m_surface1.get() || !subtype.m_pcurve1.get())
        return SAT_FAIL(1001);
    SAT_CHECK(MakeCurve(*subtype.m_surface1, *subtype.m_pcurve1, reversed, result));
    return 1000;
}

// Works like the version above, except that the caller chooses which surface and parameter curve
// are used when there is no full spline. With a full spline, or before version 500, the choice has
// no effect.
long QxSpxSatProcessor::MakeCurve(QxSatSubtypeIntcur const& subtype, bool onSurface1, bool reversed,
                                  QxStdAutoPtr<QxSpxCurve>& result)
{
    if (m_file.GetVersion() < 500 || IsFull(subtype.m_approxForm)) {
        SAT_CHECK(MakeCurve(subtype, reversed, result));
        return 1000;
    }
    QxSatSurfaceBase const* surface = onSurface1 ? subtype.m_surface1.get() : subtype.m_surface2.get();
    QxSatBSplineCurve const* uv = onSurface1 ? subtype.m_pcurve1.get() : subtype.m_pcurve2.get();
    if (!surface || !uv)
        return SAT_FAIL(1001);
    SAT_CHECK(MakeCurve(*surface, *uv, reversed, result));
    return 1000;
}

long QxSpxSatProcessor::MakeCurve(QxSatSurfaceBase const& surface, QxSatBSplineCurve const& parameterCurve,
                                  bool reversed, QxStdAutoPtr<QxSpxCurve>& result)
{
    QxStdAutoPtr<QxSpxCurve> uv;
    // The direction is applied to the 2D curve, since the surface must keep its own parameters.
    // Reversing the parameter curve reverses the curve in space too.
    SAT_CHECK(MakeCurve(parameterCurve, QxSatInterval(), reversed, uv));
    QxStdAutoPtr<QxSpxSurface> base;
    SAT_CHECK(MakeSurface(surface, base));
    SAT_CHECK(QxSpxCurveOnSurface::CreateByAssuming(base, uv, result));
    return 1000;
}

long QxSpxSatProcessor::ProcessIntcurve(int, QxSatEntityBase* record, QxStdAutoPtr<QxSpxObject>& object)
{
    if (!record->CanSafelyCastToType(QX_SAT_ENTITY_INTCURVE))
        return SAT_FAIL(1001);
    QxStdAutoPtr<QxSpxCurve> made;
    SAT_CHECK(MakeCurve(static_cast<QxSatEntityIntcurve*>(record)->m_curve, made));
    object.reset(made.release());
    return 1000;
}

// Makes the curve of an edge, or one bounded only by parameters when hasStart and hasEnd are
// false; the spline surfaces below use it in that way. For an intcurve tolerance returns the value
// used for trimming, at least 1e-6. For lines and ellipses it stays 0.0, which ProcessSumsur
// allows for.
long QxSpxSatProcessor::CreateAndTrimCurveProcessEdge(QxSatCurveBase const& record, bool hasStart,
                                                      point const& startPoint, double startParameter, bool hasEnd,
                                                      point const& endPoint, double endParameter, bool reversed,
                                                      QxStdAutoPtr<QxSpxCurve>& result, double& tolerance)
{
    tolerance = 0.0;
    QxSatTypeTag const tag = record.GetType();
    if (!record.CanSafelyCastToType(tag))
        return SAT_FAIL(1001);
    QxSpxCurve* made = nullptr;
    if (tag == QX_SAT_CURVE_INTCURVE) {
        QxSatCurveIntcurve const& intcurve = static_cast<QxSatCurveIntcurve const&>(record);
        QxStdAutoPtr<QxSpxCurve> whole;
        SAT_CHECK(MakeCurve(intcurve, whole));
        // Without end points nothing but the parameters can show that the bounds belong to the
        // curve run backwards. On a curve over [0, 4], bounds of -4 and 0 start before the range
        // and end at its beginning, so they become 0 and 4 and the direction is switched to make
        // up for it.
        if (!hasStart && !hasEnd) {
            double r0 = 0.0, r1 = 0.0;
            SAT_CHECK(whole->GetParameterRange(r0, r1));
            if (startParameter < r0 && std::fabs(endParameter - r0) <= 1e-8) {
                double const s = -endParameter;
                endParameter = -startParameter;
                startParameter = s;
                reversed = !reversed;
            }
        }
        tolerance = GetIntcurveTolerance(m_file.GetVersion(), intcurve);
        // A fit tolerance that is positive but tiny is raised to 1e-6, so 1e-9 becomes 1e-6 while
        // 1e-4 stays as it is.
        if (tolerance > 0.0 && tolerance < 1e-6)
            tolerance = 1e-6;
        // Zero, negative and NaN tolerances all come here and are replaced by the file's. The
        // second test is also written as a negation, so a NaN from the file becomes 1e-6.
        if (!(tolerance > 0.0)) {
            tolerance = m_file.GetTolerance3d();
            if (!(tolerance >= 1e-6))
                tolerance = 1e-6;
        }
        // The copy takes a flag for the forward direction, hence the negation of reversed. It must
        // be read after the mirroring above, which may have switched it.
        SAT_CHECK(CreateTrimmedCopy(whole.get(), hasStart, startPoint, startParameter, hasEnd, endPoint,
                                    endParameter, !reversed, tolerance, m_workspace, made));
    } else if (tag == QX_SAT_CURVE_STRAIGHT) {
        QxSatCurveStraight const& line = static_cast<QxSatCurveStraight const&>(record);
        SAT_CHECK(MakeStraight(QxMakePoint(line.m_rootPoint), QxMakeVector(line.m_direction), hasStart, startPoint,
                               startParameter, hasEnd, endPoint, endParameter, made));
    } else if (tag == QX_SAT_CURVE_ELLIPSE) {
        QxSatCurveEllipse const& e = static_cast<QxSatCurveEllipse const&>(record);
        point axis = QxMakeVector(e.m_normal);
        // An ellipse is reversed by turning its normal round. The major axis stays, so angle 0 is
        // the same point, but the y axis flips with the normal and the angle then runs the other
        // way.
        if (reversed)
            axis = QxMakeVector(-axis.x, -axis.y, -axis.z);
        point const major = QxMakeVector(e.m_majorAxis);
        double const a = Length(major);
        QxCoordinateSystem system;
        SAT_CHECK(system.SetSystem(QxMakePoint(e.m_centre), major, Cross(axis, major), axis));
        SAT_CHECK(MakeEllipse(system, a, e.m_radiusRatio * a, hasStart, startPoint, startParameter, hasEnd, endPoint,
                              endParameter, true, made));
    } else {
        return SAT_FAIL(1001);
    }
    result.reset(made);
    return 1000;
}

// ---------------------------------------------------------------------------
// Spline surfaces
// ---------------------------------------------------------------------------

long GetBounds(QxSatInterval const& interval, double& start, double& end)
{
    // A half-open interval cannot bound a profile or an angle, so it is refused and not filled in.
    if (!interval.m_hasStart || !interval.m_hasEnd)
        return SAT_FAIL(1001);
    start = interval.m_start;
    end = interval.m_end;
    return 1000;
}

// The results are ordered uStart, vStart, uEnd, vEnd: both starts first, then both ends. As all
// four are doubles, a call with start and end of u side by side would compile and give wrong
// bounds.
long GetSurfaceBounds(QxSatSubtypeSplsur const& splsur, double& uStart, double& vStart, double& uEnd, double& vEnd)
{
    // The summary form has no poles but does have knots, and their first and last values are the
    // bounds. Other forms must give both ranges explicitly.
    if (QxSatIs(splsur.m_approxForm, "summary")) {
        QxSatSummaryBSplineSurface const& s = splsur.m_summarySurface;
        SAT_CHECK(QxFOIsOkay(s.m_knotsU));
        SAT_CHECK(QxFOIsOkay(s.m_knotsV));
        long status = qx_assert2(s.m_knotsU.size() > 0 && s.m_knotsV.size() > 0, kSource, __LINE__, 1005L);
        if (status != 1000)
            return SAT_FAIL(status);
        uStart = s.m_knotsU[0];
        uEnd = s.m_knotsU[s.m_knotsU.size() - 1];
        vStart = s.m_knotsV[0];
        vEnd = s.m_knotsV[s.m_knotsV.size() - 1];
        return 1000;
    }
    SAT_CHECK(GetBounds(splsur.m_uRange, uStart, uEnd));
    SAT_CHECK(GetBounds(splsur.m_vRange, vStart, vEnd));
    return 1000;
}

// Serves surfaces of revolution and sum surfaces, which keep their bounds in the same two places:
// in the spline data from version 500 on, and in their own ranges before that. Any other subtype
// is refused.
long GetSurfaceBounds(QxSatFile const& file, QxSatSubtype const& rotOrSum, double& uStart, double& vStart,
                      double& uEnd, double& vEnd)
{
    QxSatSubtypeSplsur const* approximation = nullptr;
    QxSatInterval const* u = nullptr;
    QxSatInterval const* v = nullptr;
    if (rotOrSum.GetType() == QX_SAT_SUBTYPE_ROTSUR && rotOrSum.CanSafelyCastToType(QX_SAT_SUBTYPE_ROTSUR)) {
        QxSatSubtypeRotsur const& rot = static_cast<QxSatSubtypeRotsur const&>(rotOrSum);
        approximation = &rot.m_splineData;
        u = &rot.m_uRange;
        v = &rot.m_vRange;
    } else if (rotOrSum.GetType() == QX_SAT_SUBTYPE_SUMSUR && rotOrSum.CanSafelyCastToType(QX_SAT_SUBTYPE_SUMSUR)) {
        QxSatSubtypeSumsur const& sum = static_cast<QxSatSubtypeSumsur const&>(rotOrSum);
        approximation = &sum.m_splineData;
        u = &sum.m_uRange;
        v = &sum.m_vRange;
    } else {
        return SAT_FAIL(1001);
    }
    if (file.GetVersion() >= 500) {
        SAT_CHECK(GetSurfaceBounds(*approximation, uStart, vStart, uEnd, vEnd));
        return 1000;
    }
    SAT_CHECK(GetBounds(*u, uStart, uEnd));
    SAT_CHECK(GetBounds(*v, vStart, vEnd));
    return 1000;
}

// Before version 500 the four sweep values are ordered start and end of u, then start and end of
// v, which differs from the order of the output arguments.
long GetSurfaceBounds2(QxSatFile const& file, QxSatSubtypeSweepsur const& sweep, double& uStart, double& vStart,
                       double& uEnd, double& vEnd)
{
    if (file.GetVersion() >= 500) {
        SAT_CHECK(GetSurfaceBounds(sweep.m_splineData, uStart, vStart, uEnd, vEnd));
        return 1000;
    }
    uStart = sweep.m_sweepValues[0];
    uEnd = sweep.m_sweepValues[1];
    vStart = sweep.m_sweepValues[2];
    vEnd = sweep.m_sweepValues[3];
    return 1000;
}

long QxSpxSatProcessor::MakeSpline(QxSatSurfaceSpline const& spline, QxStdAutoPtr<QxSpxSurface>& result)
{
    if (!spline.m_subtype)
        return SAT_FAIL(1001);
    // The subtype gives the surface without regard to the spline record's direction, so the
    // reversal is applied afterwards to whatever kind of surface came back.
    SAT_CHECK(ProcessSplineSubtype(*spline.m_subtype, result));
    if (spline.m_reversed)
        SAT_CHECK(QxSpxInvertedSurface::InvertSurface(result));
    return 1000;
}

// True only when the file states that the whole spline is present. Before version 500 the answer
// is false, so the callers rebuild the surface from its definition even if it has spline data.
bool QxSpxSatProcessor::StoredInFull(QxSatSubtypeSplsur const& approximation) const
{
    return m_file.GetVersion() >= 500 && IsFull(approximation.m_approxForm);
}

// For subtypes that are converted only through their stored spline. A full form is accepted at any
// version; another form is accepted only before version 500, and only if the caller allows it.
long QxSpxSatProcessor::Approximation(QxSatSubtypeSplsur const& approximation, bool anyFormBefore500,
                                      QxStdAutoPtr<QxSpxSurface>& result)
{
    bool const usable = IsFull(approximation.m_approxForm) || (anyFormBefore500 && m_file.GetVersion() < 500);
    if (!usable)
        return SAT_FAIL(1001);
    SAT_CHECK(ProcessSplineSubtype(approximation, result));
    return 1000;
}

// Turns each spline subtype into a surface. Some are rebuilt from their defining curves and
// surfaces, others exist only as their stored spline. The rebuilding methods call back here with
// the spline data when it is stored in full, and that inner call then ends in the first case.
long QxSpxSatProcessor::ProcessSplineSubtype(QxSatSubtype const& subtype, QxStdAutoPtr<QxSpxSurface>& result)
{
    QxSatTypeTag const tag = subtype.GetType();
    if (!subtype.CanSafelyCastToType(tag))
        return SAT_FAIL(1001);
    switch (tag) {
    case QX_SAT_SUBTYPE_SPLSUR:
    case QX_SAT_SUBTYPE_EXACTSUR:
        SAT_CHECK(MakeSurface(static_cast<QxSatSubtypeSplsur const&>(subtype), result));
        return 1000;
    case QX_SAT_SUBTYPE_ROTSUR:
        SAT_CHECK(ProcessRotsur(static_cast<QxSatSubtypeRotsur const&>(subtype), result));
        return 1000;
    case QX_SAT_SUBTYPE_SKINSUR:
        SAT_CHECK(Approximation(static_cast<QxSatSubtypeSkinsur const&>(subtype).m_splineData, true, result));
        return 1000;
    case QX_SAT_SUBTYPE_RULESUR:
        // Before version 500 the approximation carries no form and is refused.
        SAT_CHECK(Approximation(static_cast<QxSatSubtypeRulesur const&>(subtype).m_splineData, false, result));
        return 1000;
    case QX_SAT_SUBTYPE_SUMSUR:
        SAT_CHECK(ProcessSumsur(static_cast<QxSatSubtypeSumsur const&>(subtype), result));
        return 1000;
    case QX_SAT_SUBTYPE_NETSUR:
        SAT_CHECK(ProcessNetsur(static_cast<QxSatSubtypeNetsur const&>(subtype), result));
        return 1000;
    case QX_SAT_SUBTYPE_PIPESUR:
        SAT_CHECK(ProcessPipesur(static_cast<QxSatSubtypePipesur const&>(subtype), result));
        return 1000;
    case QX_SAT_SUBTYPE_SWEEPSUR:
        SAT_CHECK(ProcessSweepsur(static_cast<QxSatSubtypeSweepsur const&>(subtype), result));
        return 1000;
    // These four blends share one record class and one way of building.
    case QX_SAT_SUBTYPE_BLENDSUR:
    case QX_SAT_SUBTYPE_ROLLING_BALL_BLENDSUR:
    case QX_SAT_SUBTYPE_VAR_BLENDSUR:
    case QX_SAT_SUBTYPE_SRF_SRF_V_BLENDSUR:
        SAT_CHECK(ProcessBlendsur(static_cast<QxSatSubtypeBlendsur const&>(subtype), result));
        return 1000;
    case QX_SAT_SUBTYPE_VERTEX_BLENDSUR:
        SAT_CHECK(ProcessVertexBlendsur(static_cast<QxSatSubtypeVertexBlendsur const&>(subtype), result));
        return 1000;
    case QX_SAT_SUBTYPE_OFFSUR:
        SAT_CHECK(ProcessOffsur(static_cast<QxSatSubtypeOffsur const&>(subtype), result));
        return 1000;
    case QX_SAT_SUBTYPE_LAWSUR:
        SAT_CHECK(Approximation(static_cast<QxSatSubtypeLawsur const&>(subtype).m_splineData, true, result));
        return 1000;
    // A subtype with no case is named in the log, so that the user can see which surface stopped
    // the conversion, and the call then fails.
    default: {
        QxStdString text("Do not know how to create entity of type ");
        text += subtype.GetTypeName();
        if (tag == QX_SAT_SUBTYPE_UNKNOWN)
            text += " (unknown)";
        SAT_CHECK(QxFOIsOkay(text));
        SAT_CHECK(m_logger.Send(QX_MESSAGE_ERROR, text));
        return SAT_FAIL(1001);
    }
    }
}

// Uses the full spline if there is one and otherwise revolves the profile. The u bounds trim the
// profile, and the v bounds limit the turn about the axis.
long QxSpxSatProcessor::ProcessRotsur(QxSatSubtypeRotsur const& subtype, QxStdAutoPtr<QxSpxSurface>& result)
{
    if (StoredInFull(subtype.m_splineData)) {
        SAT_CHECK(ProcessSplineSubtype(subtype.m_splineData, result));
        return 1000;
    }
    double us = 0, vs = 0, ue = 0, ve = 0;
    SAT_CHECK(GetSurfaceBounds(m_file, subtype, us, vs, ue, ve));
    if (!subtype.m_profile.get())
        return SAT_FAIL(1001);
    QxStdAutoPtr<QxSpxCurve> profile;
    double tolerance = 0.0;
    point const none = QxMakePoint(0.0, 0.0, 0.0);
    // There are no end points, only the parameters us and ue, so the trimming may mirror them if
    // they belong to the profile run backwards.
    SAT_CHECK(CreateAndTrimCurveProcessEdge(*subtype.m_profile, false, none, us, false, none, ue, false, profile,
                                            tolerance));
    QxSpxSurfaceOfRevolution* made = nullptr;
    QxStdAutoPtr<QxSpxSurface> holder;
    SAT_CHECK(New(holder, made));
    SAT_CHECK(made->Create(QxMakePoint(subtype.m_axisRoot), QxMakeVector(subtype.m_axisDirection), profile.get(), vs,
                           ve));
    result.reset(holder.release());
    return 1000;
}

// The surface is the sum of two curves: u runs along the first and v along the second, so each is
// trimmed with the bounds of its own direction. Exchanging the bounds would cut the wrong pieces.
long QxSpxSatProcessor::ProcessSumsur(QxSatSubtypeSumsur const& subtype, QxStdAutoPtr<QxSpxSurface>& result)
{
    if (StoredInFull(subtype.m_splineData)) {
        SAT_CHECK(ProcessSplineSubtype(subtype.m_splineData, result));
        return 1000;
    }
    double us = 0, vs = 0, ue = 0, ve = 0;
    SAT_CHECK(GetSurfaceBounds(m_file, subtype, us, vs, ue, ve));
    if (!subtype.m_firstCurve.get() || !subtype.m_secondCurve.get())
        return SAT_FAIL(1001);
    point const none = QxMakePoint(0.0, 0.0, 0.0);
    QxStdAutoPtr<QxSpxCurve> a, b;
    double ta = 0.0, tb = 0.0;
    SAT_CHECK(CreateAndTrimCurveProcessEdge(*subtype.m_firstCurve, false, none, us, false, none, ue, false, a, ta));
    SAT_CHECK(CreateAndTrimCurveProcessEdge(*subtype.m_secondCurve, false, none, vs, false, none, ve, false, b, tb));
    // A straight or elliptic curve B gives no tolerance of its own: the sum
    // is then made at the file's, and never below 1e-6.
    double tolerance = tb;
    double const file = m_file.GetTolerance3d();
    // Takes the larger of the two values, and the finite test keeps an infinite or NaN file
    // tolerance out. With tb = 0 and a file tolerance of 1e-8 the sum is made at 1e-6; with tb =
    // 1e-4 and 1e-6 it is made at 1e-4.
    if (std::isfinite(file) && file > tolerance)
        tolerance = file;
    if (!(tolerance >= 1e-6))
        tolerance = 1e-6;
    SAT_CHECK(MakeSumSurface(m_workspace, a.get(), b.get(), tolerance, result));
    return 1000;
}

// Before version 500 the stored spline is used whatever its form, so the sweep is rebuilt from
// profile and path only in later files without a full spline. Both normal flags must then be set;
// other sweeps are refused.
long QxSpxSatProcessor::ProcessSweepsur(QxSatSubtypeSweepsur const& subtype, QxStdAutoPtr<QxSpxSurface>& result)
{
    if (m_file.GetVersion() < 500 || IsFull(subtype.m_splineData.m_approxForm)) {
        SAT_CHECK(ProcessSplineSubtype(subtype.m_splineData, result));
        return 1000;
    }
    if (!subtype.m_firstNormal || !subtype.m_secondNormal)
        return SAT_FAIL(1001);
    double us = 0, vs = 0, ue = 0, ve = 0;
    SAT_CHECK(GetSurfaceBounds2(m_file, subtype, us, vs, ue, ve));
    if (!subtype.m_profile.get() || !subtype.m_path.get())
        return SAT_FAIL(1001);
    point const none = QxMakePoint(0.0, 0.0, 0.0);
    QxStdAutoPtr<QxSpxCurve> profile, path;
    double t = 0.0;
    SAT_CHECK(CreateAndTrimCurveProcessEdge(*subtype.m_profile, false, none, us, false, none, ue, false, profile, t));
    SAT_CHECK(CreateAndTrimCurveProcessEdge(*subtype.m_path, false, none, vs, false, none, ve, false, path, t));
    QxCoordinateSystem system;
    // The frame's origin and three axes are taken from the record as they are, and tell the sweep
    // how the profile stands on the path.
    SAT_CHECK(system.SetSystem(QxMakePoint(subtype.m_frameOrigin), QxMakeVector(subtype.m_frameAxis1),
                               QxMakeVector(subtype.m_frameAxis2), QxMakeVector(subtype.m_frameAxis3)));
    QxSpxSweptSurface* sweep = nullptr;
    QxStdAutoPtr<QxSpxSurface> holder;
    SAT_CHECK(New(holder, sweep));
    SAT_CHECK(sweep->Create(profile.get(), path.get(), system));
    // The orientation of the finished sweep is turned round before it is handed over, so the
    // inversion is part of the result and must not depend on a flag.
    SAT_CHECK(QxSpxInvertedSurface::InvertSurface(holder));
    result.reset(holder.release());
    return 1000;
}

// Rebuilds the base surface through MakeSurface, which may itself lead to another offset surface,
// and offsets it by the stored distance.
long QxSpxSatProcessor::ProcessOffsur(QxSatSubtypeOffsur const& subtype, QxStdAutoPtr<QxSpxSurface>& result)
{
    int const version = m_file.GetVersion();
    if (StoredInFull(subtype.m_splineData)) {
        SAT_CHECK(ProcessSplineSubtype(subtype.m_splineData, result));
        return 1000;
    }
    if (!subtype.m_progenitor.get())
        return SAT_FAIL(1001);
    QxStdAutoPtr<QxSpxSurface> progenitor;
    SAT_CHECK(MakeSurface(*subtype.m_progenitor, progenitor));
    // The base must be turned round before the offset is made, because the side on which the
    // offset lies follows from the direction of the base.
    if (subtype.m_reversed)
        SAT_CHECK(QxSpxInvertedSurface::InvertSurface(progenitor));
    QxSpxOffsetSurface* offset = nullptr;
    QxStdAutoPtr<QxSpxSurface> holder;
    SAT_CHECK(New(holder, offset));
    SAT_CHECK(offset->Create(progenitor.get(), subtype.m_offsetDistance));
    // The second flag is looked at only from version 202 on. If it is set the surface is refused,
    // and since the offset is still in holder, result stays as it was.
    if (version >= 202 && subtype.m_secondReversed)
        return SAT_FAIL(1001);
    result.reset(holder.release());
    return 1000;
}

// One side of a blend rests either on a surface or on a curve. If the record has both the surface
// is used, and if it has neither the blend cannot be made.
long QxSpxSatProcessor::ProcessBlendSupport(QxSatBlendSupportBase const* support,
                                            QxStdAutoPtr<QxSpxBlendSupportBase>& result)
{
    if (!support)
        return SAT_FAIL(1001);
    if (support->m_surface.get()) {
        QxStdAutoPtr<QxSpxSurface> surface;
        SAT_CHECK(MakeSurface(*support->m_surface, surface));
        QxSpxBlendSupportSurface* made = new QxSpxBlendSupportSurface(surface);
        if (!made)
            return SAT_FAIL(1002);
        result.reset(made);
        return 1000;
    }
    if (support->m_curve.get()) {
        QxStdAutoPtr<QxSpxCurve> c;
        SAT_CHECK(MakeCurve(*support->m_curve, c));
        QxSpxBlendSupportCurve* made = new QxSpxBlendSupportCurve(c);
        if (!made)
            return SAT_FAIL(1002);
        result.reset(made);
        return 1000;
    }
    return SAT_FAIL(1001);
}

// Builds a blend from its two supports, its spine and the two offsets when no full spline is
// stored. Only blends marked "no_radius" are built this way, since there is no code here to read a
// radius law.
long QxSpxSatProcessor::ProcessBlendsur(QxSatSubtypeBlendsur const& subtype, QxStdAutoPtr<QxSpxSurface>& result)
{
    int const version = m_file.GetVersion();
    if (StoredInFull(subtype.m_splineData)) {
        SAT_CHECK(ProcessSplineSubtype(subtype.m_splineData, result));
        return 1000;
    }
    if (!QxSatIs(subtype.m_radiusKind, "no_radius"))
        return SAT_FAIL(1001);
    QxStdAutoPtr<QxSpxBlendSupportBase> left, right;
    SAT_CHECK(ProcessBlendSupport(subtype.m_leftSupport.get(), left));
    SAT_CHECK(ProcessBlendSupport(subtype.m_rightSupport.get(), right));
    if (!subtype.m_spine.get())
        return SAT_FAIL(1001);
    QxStdAutoPtr<QxSpxCurve> spine;
    SAT_CHECK(MakeCurve(*subtype.m_spine, spine));
    QxSpxBlendSurface* blend = nullptr;
    QxStdAutoPtr<QxSpxSurface> holder;
    SAT_CHECK(New(holder, blend));
    // Before version 201 the fit tolerance in the record is not used, and 0.0 is passed in its
    // place.
    SAT_CHECK(blend->Create(left, right, spine.get(), false, false, subtype.m_leftOffset, subtype.m_rightOffset,
                            version >= 201 ? subtype.m_fitTolerance : 0.0));
    result.reset(holder.release());
    return 1000;
}

long QxSpxSatProcessor::ProcessPipesur(QxSatSubtypePipesur const& subtype, QxStdAutoPtr<QxSpxSurface>& result)
{
    // The spine must be an intcurve; a line or an ellipse gives null here and ends the conversion.
    QxSatCurveIntcurve const* spineRecord = subtype.m_spine.get() ? AsIntcurve(*subtype.m_spine) : nullptr;
    if (!spineRecord)
        return SAT_FAIL(1001);
    // A radius the file cannot tell from zero makes no pipe.
    double tolerance = m_file.GetTolerance3d();
    // A tolerance that is not finite or not positive is set to 0, so that only a radius of exactly
    // zero is refused below. With a tolerance of 1e-6, a radius of 5e-7 is refused as well,
    // whatever its sign.
    if (!(std::isfinite(tolerance) && tolerance > 0.0))
        tolerance = 0.0;
    double const radius = subtype.m_radius;
    if (!std::isfinite(radius) || std::fabs(radius) <= tolerance)
        return SAT_FAIL(1001);
    QxStdAutoPtr<QxSpxCurve> spine;
    SAT_CHECK(MakeCurve(*spineRecord, spine));
    QxSpxPipeSurface* pipe = nullptr;
    QxStdAutoPtr<QxSpxSurface> holder;
    SAT_CHECK(New(holder, pipe));
    SAT_CHECK(pipe->Create(spine.get(), std::fabs(radius)));
    // The sign of the radius is orientation only: -3 gives a pipe of radius 3 that is then
    // inverted.
    if (!(radius > 0.0))
        SAT_CHECK(QxSpxInvertedSurface::InvertSurface(holder));
    result.reset(holder.release());
    return 1000;
}

long QxSpxSatProcessor::ProcessNetsur(QxSatSubtypeNetsur const& subtype, QxStdAutoPtr<QxSpxSurface>& result)
{
    // A net surface is always taken from its stored spline, so from version 500 on it fails unless
    // the form is full.
    SAT_CHECK(ProcessSplineSubtype(subtype.m_splineData, result));
    return 1000;
}

// Builds a patch over the corner where blends meet by adding one side for each boundary, in the
// order of the file. One boundary that cannot be used refuses the whole patch, since a patch with
// a side left out would not close.
long QxSpxSatProcessor::ProcessVertexBlendsur(QxSatSubtypeVertexBlendsur const& subtype,
                                              QxStdAutoPtr<QxSpxSurface>& result)
{
    QxSpxNSidedSurface* patch = nullptr;
    QxStdAutoPtr<QxSpxSurface> holder;
    SAT_CHECK(New(holder, patch));
    for (QxSatBoundaryGeomWrapper const& wrapper : subtype.m_boundaries) {
        if (!wrapper.Get())
            return SAT_FAIL(1001);
        SAT_CHECK(ProcessBoundaryGeom(*wrapper.Get(), *patch));
    }
    result.reset(holder.release());
    return 1000;
}

long QxSpxSatProcessor::ProcessBoundaryGeom(QxSatBoundaryGeomBase const& boundary, QxSpxNSidedSurface& patch)
{
    if (boundary.GetType() != QX_SAT_BOUNDARY_GEOM_CIRCLE ||
        !boundary.CanSafelyCastToType(QX_SAT_BOUNDARY_GEOM_CIRCLE))
        return SAT_FAIL(1001);
    SAT_CHECK(ProcessBoundaryGeomCircle(static_cast<QxSatBoundaryGeomCircle const&>(boundary), patch));
    return 1000;
}

// Adds one side made of a curve and a narrow strip of surface through it, which gives the patch a
// direction to meet along that side. Only the "cylinder" kind with a curve is accepted.
long QxSpxSatProcessor::ProcessBoundaryGeomCircle(QxSatBoundaryGeomCircle const& circle, QxSpxNSidedSurface& patch)
{
    if (!QxSatIs(circle.m_circleKind, "cylinder") || !circle.m_curve.get())
        return SAT_FAIL(1001);
    point const none = QxMakePoint(0.0, 0.0, 0.0);
    QxStdAutoPtr<QxSpxCurve> side;
    double tolerance = 0.0;
    SAT_CHECK(CreateAndTrimCurveProcessEdge(*circle.m_curve, false, none, circle.m_startParam, false, none,
                                            circle.m_endParam, !circle.m_forward, side, tolerance));
    // The curve must be able to return points before it is sampled below; the assertion turns a
    // failure into a status and does not stop the program.
    long status = qx_assert2(side->CanEvaluate(), kSource, __LINE__, 1005L);
    if (status != 1000)
        return SAT_FAIL(status);
    double r0 = 0.0, r1 = 0.0;
    SAT_CHECK(side->GetParameterRange(r0, r1));
    point p0, p1, p2;
    SAT_CHECK(side->Evaluate(r0, p0));
    // Samples at the start, one third and two thirds, so a range of [0, 3] is read at 0, 1 and 2.
    // The end is avoided because on a closed curve it is the same point as the start, and two
    // distinct points do not fix a plane.
    SAT_CHECK(side->Evaluate(2.0 * r0 / 3.0 + r1 / 3.0, p1));
    SAT_CHECK(side->Evaluate(r0 / 3.0 + 2.0 * r1 / 3.0, p2));
    QxSpxPlane plane;
    SAT_CHECK(plane.SetPlaneFromPoints(p0, p1, p2));
    // The strip is drawn along the normal of the curve's own plane, from -1 to 1, so it stands
    // upright on that plane and reaches equally far to both sides of the curve.
    point const direction = plane.GetSystem().GetZAxis();
    QxSpxTabulatedCylinder sideSurface;
    SAT_CHECK(sideSurface.CreateVector(side.get(), direction, -1.0, 1.0));
    QxSpxStraight cross(QxMakePoint(0.0, 0.0, 0.0), QxMakePoint(1.0, 0.0, 0.0));
    SAT_CHECK(patch.AddSide(side.get(), &cross, &sideSurface));
    return 1000;
}
