// B-spline curves and surfaces, complex instances, elementary and swept
// surfaces, rectangular trimmed and offset surfaces.

#include "QxSpxStepImportInternal.h"

#include "QxSpxBSplineUtils.h"

#include <cmath>
#include <new>

// ---------------------------------------------------------------------------
// B-splines
// ---------------------------------------------------------------------------

long QxSpxStepProcessor::MakeBSplineData(QxStep_b_spline_curve const* entity, ::stacks* workspace,
                                         unsigned int& count, unsigned int& degree, unsigned int& knotCount,
                                         point*& points)
{
    // A curve needs at least degree + 1 control points, so a cubic with three points is refused
    // here. The upper limit keeps the cast to int below in range, and since degree + 1 never
    // exceeds count, knotCount stays at or under 2 * count and cannot wrap.
    count = entity->control_points_list.size();
    if (entity->degree < 1 || count < static_cast<unsigned int>(entity->degree) + 1u || count > 0x7ffffff0u)
        return QX_FAIL(1001);
    degree = static_cast<unsigned int>(entity->degree);
    // The usual B-spline relation between points, degree and knots: 4 points of degree 3 need 8
    // knots. The knot makers are later asked for exactly this many.
    knotCount = count + degree + 1;
    // The allocator takes the highest index and not the number of points, hence the minus one: 4
    // points ask for 3 and the loop below fills points[0] to points[3]. The array lives in the
    // caller's workspace, so it must not be used once that workspace is gone.
    points = S_getp1d(static_cast<int>(count) - 1, workspace);
    if (!points)
        return QX_FAIL(1002);
    // Control points are references by entity number, so each one is looked up and read through
    // GetPosition. The first that can't be read ends the work, with points only partly filled.
    for (unsigned int i = 0; i < count; ++i)
        QX_CHECK(GetPosition(entity->control_points_list[i].number, points[i]));
    return 1000;
}

// The surface form of the curve overload above. The outer list runs along u and the inner one
// along v, and points[i][j] keeps that order, which the weights and both knot vectors have to
// follow.
long QxSpxStepProcessor::MakeBSplineData(QxStep_b_spline_surface const* entity, ::stacks* workspace,
                                         unsigned int& uCount, unsigned int& vCount, unsigned int& uDegree,
                                         unsigned int& vDegree, unsigned int& uKnotCount, unsigned int& vKnotCount,
                                         point**& points)
{
    uCount = entity->control_points_list.size();
    // This test has to come before the next statement, which reads row 0 to find vCount.
    if (uCount == 0)
        return QX_FAIL(1001);
    vCount = entity->control_points_list[0].size();
    // A grid: every row as long as the first.
    for (unsigned int i = 1; i < uCount; ++i)
        if (entity->control_points_list[i].size() != vCount)
            return QX_FAIL(1001);
    // The limits of the curve case, applied to each direction by itself. A grid of 4 rows with 3
    // points each passes with degrees 3 and 2, but not with degrees 3 and 3, as v would then need
    // 4 points.
    if (entity->u_degree < 1 || entity->v_degree < 1 || uCount < static_cast<unsigned int>(entity->u_degree) + 1u ||
        vCount < static_cast<unsigned int>(entity->v_degree) + 1u || uCount > 0x7ffffff0u || vCount > 0x7ffffff0u)
        return QX_FAIL(1001);
    uDegree = static_cast<unsigned int>(entity->u_degree);
    vDegree = static_cast<unsigned int>(entity->v_degree);
    // The knot counts are independent of each other: 4 by 3 points of degrees 3 and 2 give 8 knots
    // in u and 6 in v.
    uKnotCount = uCount + uDegree + 1;
    vKnotCount = vCount + vDegree + 1;
    // Both arguments are highest indices again, so 4 by 3 points ask for 3 and 2.
    points = S_getp2d(static_cast<int>(uCount) - 1, static_cast<int>(vCount) - 1, workspace);
    if (!points)
        return QX_FAIL(1002);
    for (unsigned int i = 0; i < uCount; ++i)
        for (unsigned int j = 0; j < vCount; ++j)
            QX_CHECK(GetPosition(entity->control_points_list[i][j].number, points[i][j]));
    return 1000;
}

long QxSpxStepProcessor::MakeBSplineKnots(QxStep_b_spline_curve_with_knots const* entity, unsigned int knotCount,
                                          ::stacks* workspace, double*& knots)
{
    // The leading :: picks the free function; without it the name would resolve to the member
    // overloads. STEP stores distinct knots with multiplicities, so knots 0, 1 with multiplicities
    // 4, 4 stand for 0,0,0,0,1,1,1,1, the 8 entries that a cubic with 4 points expects as
    // knotCount.
    QX_CHECK(::MakeBSplineKnots(knotCount, entity->knots.size(), entity->knots, entity->knot_multiplicities,
                                workspace, knots));
    return 1000;
}

long QxSpxStepProcessor::MakeBSplineKnots(QxStep_b_spline_surface_with_knots const* entity, unsigned int uKnotCount,
                                          unsigned int vKnotCount, ::stacks* workspace, double*& uKnots,
                                          double*& vKnots)
{
    // u comes first and v second, each with its own count, list and multiplicities. If v fails,
    // uKnots has already been set, so a caller must use neither pointer unless 1000 comes back.
    QX_CHECK(::MakeBSplineKnots(uKnotCount, entity->u_knots.size(), entity->u_knots, entity->u_multiplicities,
                                workspace, uKnots));
    QX_CHECK(::MakeBSplineKnots(vKnotCount, entity->v_knots.size(), entity->v_knots, entity->v_multiplicities,
                                workspace, vKnots));
    return 1000;
}

long QxSpxStepProcessor::MakeUniformKnots(unsigned int uDegree, unsigned int vDegree, unsigned int uKnotCount,
                                          unsigned int vKnotCount, ::stacks* workspace, double*& uKnots,
                                          double*& vKnots)
{
    // The free helper takes the knot count before the degree, while this member takes the degrees
    // first. All of them are unsigned int, so a swapped pair would still compile.
    QX_CHECK(::MakeUniformKnots(uKnotCount, uDegree, workspace, uKnots));
    QX_CHECK(::MakeUniformKnots(vKnotCount, vDegree, workspace, vKnots));
    return 1000;
}

long QxSpxStepProcessor::MakeQuasiUniformKnots(unsigned int uDegree, unsigned int vDegree, unsigned int uKnotCount,
                                               unsigned int vKnotCount, ::stacks* workspace, double*& uKnots,
                                               double*& vKnots)
{
    // Quasi-uniform differs from uniform in its ends: by the STEP definition the first and last
    // knots are repeated degree + 1 times, so the surface reaches its edge control points. With 5
    // points of degree 2 that is a pattern such as 0,0,0,1,2,3,3,3. The argument order changes
    // here just as in MakeUniformKnots.
    QX_CHECK(::MakeQuasiUniformKnots(uKnotCount, uDegree, workspace, uKnots));
    QX_CHECK(::MakeQuasiUniformKnots(vKnotCount, vDegree, workspace, vKnots));
    return 1000;
}

// Handles a B-spline curve written as a single entity, which has no weights of its own. Curves put
// together from several pieces go through ProcessMulti and MakeRationalBSpline instead.
long QxSpxStepProcessor::ProcessBSplineCurve(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_b_spline_curve const* entity = instance ? instance->Get_b_spline_curve() : nullptr;
    QX_CHECK_ASSERT(entity);
    // Workspace for the points, weights and knots of this one call. The curve maker further down
    // is given the processor's own stacks and not this one.
    QxSpxStack local;
    unsigned int count = 0, degree = 0, knotCount = 0;
    point* points = nullptr;
    QX_CHECK(MakeBSplineData(entity, local(), count, degree, knotCount, points));
    double* weights = nullptr;
    // The curve maker takes a weight for every control point, so a non-rational curve is passed as
    // a rational one with equal weights.
    QX_CHECK(MakeFlatWeights(local(), count, weights));
    double* knots = nullptr;
    // Explicit knots win over the knot kinds implied by the entity type. A type that matches none
    // of the three branches has no knot vector to build and is refused. QX_CHECK stands bare
    // between if and else here, so the macro must remain a single statement.
    if (instance->Get_b_spline_curve_with_knots())
        QX_CHECK(MakeBSplineKnots(instance->Get_b_spline_curve_with_knots(), knotCount, local(), knots));
    else if (QxStepIsA(instance, QxStepType_quasi_uniform_curve))
        QX_CHECK(::MakeQuasiUniformKnots(knotCount, degree, local(), knots));
    else if (QxStepIsA(instance, QxStepType_uniform_curve))
        QX_CHECK(::MakeUniformKnots(knotCount, degree, local(), knots));
    else
        return QX_FAIL(1001);
    QxStdAutoPtr<QxSpxCurve> curve;
    QX_CHECK(MakeBSplineCurve(degree, count, points, weights, knots, stacks, curve));
    // Attributes are added while the local pointer still owns the curve. If that fails, the curve
    // is destroyed on return and result is left as it was; only the release below passes ownership
    // on.
    QX_CHECK(AddAttributesToObject(number, curve.get()));
    result.reset(curve.release());
    return 1000;
}

// Follows the same steps as ProcessBSplineCurve, with a grid of points and weights and a knot
// vector for each direction.
long QxSpxStepProcessor::ProcessBSplineSurface(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_b_spline_surface const* entity = instance ? instance->Get_b_spline_surface() : nullptr;
    QX_CHECK_ASSERT(entity);
    QxSpxStack local;
    unsigned int uCount = 0, vCount = 0, uDegree = 0, vDegree = 0, uKnotCount = 0, vKnotCount = 0;
    point** points = nullptr;
    QX_CHECK(MakeBSplineData(entity, local(), uCount, vCount, uDegree, vDegree, uKnotCount, vKnotCount, points));
    double** weights = nullptr;
    QX_CHECK(MakeFlatWeights(local(), uCount, vCount, weights));
    double* uKnots = nullptr;
    double* vKnots = nullptr;
    // Both directions take their knots from the same branch, so a surface can't mix explicit knots
    // in u with implied ones in v.
    if (instance->Get_b_spline_surface_with_knots())
        QX_CHECK(MakeBSplineKnots(instance->Get_b_spline_surface_with_knots(), uKnotCount, vKnotCount, local(),
                                  uKnots, vKnots));
    else if (QxStepIsA(instance, QxStepType_uniform_surface))
        QX_CHECK(MakeUniformKnots(uDegree, vDegree, uKnotCount, vKnotCount, local(), uKnots, vKnots));
    else if (QxStepIsA(instance, QxStepType_quasi_uniform_surface))
        QX_CHECK(MakeQuasiUniformKnots(uDegree, vDegree, uKnotCount, vKnotCount, local(), uKnots, vKnots));
    else
        return QX_FAIL(1001);
    QxStdAutoPtr<QxSpxSurface> surface;
    QX_CHECK(MakeBSplineSurface(uDegree, vDegree, uCount, vCount, points, weights, uKnots, vKnots, stacks, surface));
    QX_CHECK(AddAttributesToObject(number, surface.get()));
    result.reset(surface.release());
    return 1000;
}

// Serves complex instances, where points and degree, knots and weights arrive as separate pieces.
// Any piece but curveData may be null, and which ones are set decides how knots and weights are
// made. No attributes are added here: that needs the entity number, which ProcessMulti has.
long QxSpxStepProcessor::MakeRationalBSpline(QxStep_b_spline_curve const* curveData,
                                             QxStep_b_spline_curve_with_knots const* withKnots,
                                             QxStep_uniform_curve const* uniform,
                                             QxStep_quasi_uniform_curve const* quasiUniform,
                                             QxStep_bezier_curve const*, QxStep_rational_b_spline_curve const* rational,
                                             QxStdAutoPtr<QxSpxCurve>& result)
{
    QX_CHECK_ASSERT(curveData);
    QxSpxStack local;
    unsigned int count = 0, degree = 0, knotCount = 0;
    point* points = nullptr;
    QX_CHECK(MakeBSplineData(curveData, local(), count, degree, knotCount, points));
    double* weights = nullptr;
    if (rational) {
        // MakeWeights is told to produce count weights, so the list must hold exactly one for each
        // control point: 4 points with 3 weights are refused before the list is read.
        if (rational->weights_data.size() != count)
            return QX_FAIL(1001);
        QX_CHECK(MakeWeights(local(), count, rational->weights_data, weights));
    } else {
        // A plain B-spline written as a complex instance: weights of one.
        QX_CHECK(MakeFlatWeights(local(), count, weights));
    }
    double* knots = nullptr;
    // The first knot piece present decides: explicit knots, then quasi-uniform, then uniform.
    // Without one of them there is no knot vector and the curve is refused.
    if (withKnots)
        QX_CHECK(MakeBSplineKnots(withKnots, knotCount, local(), knots));
    else if (quasiUniform)
        QX_CHECK(::MakeQuasiUniformKnots(knotCount, degree, local(), knots));
    else if (uniform)
        QX_CHECK(::MakeUniformKnots(knotCount, degree, local(), knots));
    else
        return QX_FAIL(1001);
    QX_CHECK(MakeBSplineCurve(degree, count, points, weights, knots, stacks, result));
    return 1000;
}

// The surface counterpart of the curve overload above, with the same split: ProcessMulti collects
// the pieces and adds the attributes, and this method only builds the geometry into result.
long QxSpxStepProcessor::MakeRationalBSpline(QxStep_b_spline_surface const* surfaceData,
                                             QxStep_b_spline_surface_with_knots const* withKnots,
                                             QxStep_uniform_surface const* uniform,
                                             QxStep_quasi_uniform_surface const* quasiUniform,
                                             QxStep_bezier_surface const*,
                                             QxStep_rational_b_spline_surface const* rational,
                                             QxStdAutoPtr<QxSpxSurface>& result)
{
    QX_CHECK_ASSERT(surfaceData);
    QxSpxStack local;
    unsigned int uCount = 0, vCount = 0, uDegree = 0, vDegree = 0, uKnotCount = 0, vKnotCount = 0;
    point** points = nullptr;
    QX_CHECK(MakeBSplineData(surfaceData, local(), uCount, vCount, uDegree, vDegree, uKnotCount, vKnotCount,
                             points));
    double** weights = nullptr;
    // The weights form a grid laid out like the control points, u outside and v inside, which is
    // why both counts are passed. Without a rational piece the grid is filled with equal weights.
    if (rational)
        QX_CHECK(MakeWeights(local(), uCount, vCount, rational->weights_data, weights));
    else
        QX_CHECK(MakeFlatWeights(local(), uCount, vCount, weights));
    double* uKnots = nullptr;
    double* vKnots = nullptr;
    if (withKnots)
        QX_CHECK(MakeBSplineKnots(withKnots, uKnotCount, vKnotCount, local(), uKnots, vKnots));
    else if (uniform)
        QX_CHECK(MakeUniformKnots(uDegree, vDegree, uKnotCount, vKnotCount, local(), uKnots, vKnots));
    else if (quasiUniform)
        QX_CHECK(MakeQuasiUniformKnots(uDegree, vDegree, uKnotCount, vKnotCount, local(), uKnots, vKnots));
    else
        return QX_FAIL(1001);
    QX_CHECK(MakeBSplineSurface(uDegree, vDegree, uCount, vCount, points, weights, uKnots, vKnots, stacks, result));
    return 1000;
}

long QxSpxStepProcessor::ProcessMulti(unsigned int number, QxStepBase const* instance, Result& result)
{
    // The type test is what makes the static_cast to QxStepMulti further down valid, so it has to
    // stay ahead of it.
    QX_CHECK_ASSERT(instance && instance->IsType(QxStepType_complex));
    // A surface curve piece settles the whole instance: it is handed on at once and the other
    // pieces are not looked at. The number stays that of the complex instance, so what is built is
    // tied to the entity others refer to.
    if (IsClassInfoPresent(instance, QxStepType_surface_curve)) {
        QxStepBase const* piece = nullptr;
        QX_CHECK(ExtractClassInfo(instance, QxStepType_surface_curve, piece));
        QX_CHECK(ProcessSurfaceCurve(number, piece, result));
        return 1000;
    }
    QxStep_b_spline_curve const* bsc = nullptr;
    QxStep_b_spline_curve_with_knots const* bsck = nullptr;
    QxStep_uniform_curve const* uc = nullptr;
    QxStep_quasi_uniform_curve const* quc = nullptr;
    QxStep_bezier_curve const* bc = nullptr;
    QxStep_rational_b_spline_curve const* rbsc = nullptr;
    QxStep_b_spline_surface const* bss = nullptr;
    QxStep_b_spline_surface_with_knots const* bssk = nullptr;
    QxStep_uniform_surface const* us = nullptr;
    QxStep_quasi_uniform_surface const* qus = nullptr;
    QxStep_bezier_surface const* bs = nullptr;
    QxStep_rational_b_spline_surface const* rbss = nullptr;
    QxStep_manifold_solid_brep const* msb = nullptr;
    QxStep_brep_with_voids const* bwv = nullptr;
    QxStdVector<QxStepBase*> const& pieces = static_cast<QxStepMulti const*>(instance)->GetPieces();
    // The pieces are sorted by type first and used afterwards, so their order in the file doesn't
    // matter. The switch goes by exact type, so a piece with knots fills bsck and not bsc; the
    // points have to come from a b_spline_curve piece of their own. If a type occurs twice, the
    // later piece replaces the earlier one.
    for (std::uint32_t i = 0; i < pieces.size(); ++i) {
        QxStepBase const* p = pieces[i];
        if (!p)
            continue;
        switch (p->GetType()) {
        case QxStepType_b_spline_curve: bsc = p->Get_b_spline_curve(); break;
        case QxStepType_b_spline_curve_with_knots: bsck = p->Get_b_spline_curve_with_knots(); break;
        case QxStepType_uniform_curve: uc = p->Get_uniform_curve(); break;
        case QxStepType_quasi_uniform_curve: quc = p->Get_quasi_uniform_curve(); break;
        case QxStepType_bezier_curve: bc = p->Get_bezier_curve(); break;
        case QxStepType_rational_b_spline_curve: rbsc = p->Get_rational_b_spline_curve(); break;
        case QxStepType_b_spline_surface: bss = p->Get_b_spline_surface(); break;
        case QxStepType_b_spline_surface_with_knots: bssk = p->Get_b_spline_surface_with_knots(); break;
        case QxStepType_uniform_surface: us = p->Get_uniform_surface(); break;
        case QxStepType_quasi_uniform_surface: qus = p->Get_quasi_uniform_surface(); break;
        case QxStepType_bezier_surface: bs = p->Get_bezier_surface(); break;
        case QxStepType_rational_b_spline_surface: rbss = p->Get_rational_b_spline_surface(); break;
        case QxStepType_manifold_solid_brep: msb = p->Get_manifold_solid_brep(); break;
        case QxStepType_brep_with_voids: bwv = p->Get_brep_with_voids(); break;
        default: break;
        }
    }
    // A complex B-spline without a rational part is still a curve or surface:
    // it is made with weights of one rather than lost.
    bool const curveKnots = bsck || uc || quc || bc;
    bool const surfaceKnots = bssk || us || qus || bs;
    // A rational piece is enough to enter this branch, whereas a plain B-spline needs both its
    // point data and a knot piece. Rational weights without point data are stopped by the check on
    // curveData inside MakeRationalBSpline.
    if (rbsc || (bsc && curveKnots)) {
        QxStdAutoPtr<QxSpxCurve> curve;
        QX_CHECK(MakeRationalBSpline(bsc, bsck, uc, quc, bc, rbsc, curve));
        QX_CHECK(AddAttributesToObject(number, curve.get()));
        result.reset(curve.release());
    }
    // Not an else: curve and surface pieces are tested separately, and if both were present the
    // surface would take the place of the curve in result.
    if (rbss || (bss && surfaceKnots)) {
        QxStdAutoPtr<QxSpxSurface> surface;
        QX_CHECK(MakeRationalBSpline(bss, bssk, us, qus, bs, rbss, surface));
        QX_CHECK(AddAttributesToObject(number, surface.get()));
        result.reset(surface.release());
    }
    // The solid comes last, so its outcome is the one returned. The voids piece is only an
    // addition to the solid: bwv may be null here, and without msb it has no effect.
    if (msb) {
        QX_CHECK(ProcessBrep(number, msb, bwv, result));
        return 1000;
    }
    // Reached when no solid was found. The test looks at result itself, so the caller has to pass
    // it in empty; otherwise an instance without any usable piece would count as a success.
    if (!result.get())
        return QX_FAIL(1001);
    return 1000;
}

// ---------------------------------------------------------------------------
// Elementary and swept surfaces
// ---------------------------------------------------------------------------

double QxSpxStepProcessor::GetPlaneAngleInDegrees(double angle) const { return angle * angleFactor; }

// Goes through degrees because angleFactor converts the file's angle unit to degrees. For a file
// in radians the factor is about 57.29578, so 0.5236 becomes 30 degrees and then 0.5236 again; for
// a file in degrees it is 1.
double QxSpxStepProcessor::GetPlaneAngleInRadians(double angle) const
{
    return QxDegreesToRadians(GetPlaneAngleInDegrees(angle));
}

namespace {

// The frame of an elementary surface, y = z x x.
long my_Frame(QxSpxStepProcessor const& processor, QxStep_elementary_surface const* surface, point& o, point& x,
              point& y, point& z)
{
    // Fills all four outputs from the placement the surface refers to. The processor is taken by
    // const reference from a free function, so GetAxis3D must remain public and const.
    QX_CHECK(processor.GetAxis3D(surface->position.number, o, x, y, z));
    return 1000;
}

// Accepts strictly positive, finite lengths. Zero and negative values fail the comparison, NaN and
// infinity fail isfinite.
bool my_Length(double value) { return std::isfinite(value) && value > 0.0; }


// The common last step of the surface builders: attributes first, then the transfer of ownership.
// On failure made still owns the object and result is untouched; on success made is empty and must
// not be used again.
template <class T>
long my_Hand(QxSpxStepProcessor const& processor, unsigned int number, QxStdAutoPtr<T>& made,
             QxSpxStepProcessor::Result& result)
{
    QX_CHECK(processor.AddAttributesToObject(number, made.get()));
    result.reset(made.release());
    return 1000;
}

} // namespace

long QxSpxStepProcessor::ProcessPlane(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_plane const* plane = instance ? instance->Get_plane() : nullptr;
    QX_CHECK_ASSERT(plane);
    point o, x, y, z;
    QX_CHECK(my_Frame(*this, plane, o, x, y, z));
    QxStdAutoPtr<QxSpxPlane> made(new QxSpxPlane());
    if (!made.get())
        return QX_FAIL(1002);
    // Only x and y are passed, as the normal z follows from them: with y = z x x, x cross y gives
    // z back.
    QX_CHECK(made->SetPlane(o, x, y));
    QX_CHECK(my_Hand(*this, number, made, result));
    return 1000;
}

long QxSpxStepProcessor::ProcessCylindricalSurface(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_cylindrical_surface const* cylinder = instance ? instance->Get_cylindrical_surface() : nullptr;
    QX_CHECK_ASSERT(cylinder);
    // The radius is checked before the placement is read, so a bad radius is refused without any
    // lookup.
    if (!my_Length(cylinder->radius))
        return QX_FAIL(1001);
    point o, x, y, z;
    QX_CHECK(my_Frame(*this, cylinder, o, x, y, z));
    QxStdAutoPtr<QxSpxCylinder> made(new QxSpxCylinder());
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->SetCylinder(o, x, y, z, cylinder->radius));
    QX_CHECK(my_Hand(*this, number, made, result));
    return 1000;
}

long QxSpxStepProcessor::ProcessConicalSurface(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_conical_surface const* cone = instance ? instance->Get_conical_surface() : nullptr;
    QX_CHECK_ASSERT(cone);
    point o, x, y, z;
    QX_CHECK(my_Frame(*this, cone, o, x, y, z));
    // A cone with no opening angle has no apex, so it is built as a cylinder, which needs a radius
    // above zero. The raw value is compared, before any unit conversion. NaN fails this comparison
    // and is then refused by the isfinite test below.
    if (std::fabs(cone->semi_angle) < 1e-12) {
        if (!my_Length(cone->radius))
            return QX_FAIL(1001);
        QxStdAutoPtr<QxSpxCylinder> made(new QxSpxCylinder());
        if (!made.get())
            return QX_FAIL(1002);
        QX_CHECK(made->SetCylinder(o, x, y, z, cone->radius));
        QX_CHECK(my_Hand(*this, number, made, result));
        return 1000;
    }
    // A cone opens by less than a right angle; the radius at the apex is 0.
    double const degrees = GetPlaneAngleInDegrees(cone->semi_angle);
    // Unlike for the cylinder, a radius of 0 is allowed, since the placement may sit at the apex.
    // The limits are tested in degrees whatever unit the file uses: 0.5236 in a file in radians is
    // read as 30 and passes, 1.6 is read as about 91.7 and is refused.
    if (!std::isfinite(degrees) || degrees < 0.0 || degrees >= 90.0 || !std::isfinite(cone->radius) ||
        cone->radius < 0.0)
        return QX_FAIL(1001);
    QxStdAutoPtr<QxSpxCone> made(new QxSpxCone());
    if (!made.get())
        return QX_FAIL(1002);
    // The range test above worked in degrees, but the cone is set up with the angle in radians.
    QX_CHECK(made->SetCone(o, x, y, z, cone->radius, GetPlaneAngleInRadians(cone->semi_angle)));
    QX_CHECK(my_Hand(*this, number, made, result));
    return 1000;
}

long QxSpxStepProcessor::ProcessSphericalSurface(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_spherical_surface const* sphere = instance ? instance->Get_spherical_surface() : nullptr;
    QX_CHECK_ASSERT(sphere);
    if (!my_Length(sphere->radius))
        return QX_FAIL(1001);
    point o, x, y, z;
    QX_CHECK(my_Frame(*this, sphere, o, x, y, z));
    QxStdAutoPtr<QxSpxSphere> made(new QxSpxSphere());
    if (!made.get())
        return QX_FAIL(1002);
    double length = 0.0;
    // The frame is used only if its x direction has a usable length. Otherwise the sphere is made
    // from centre and radius alone, which still gives the right shape but leaves its orientation
    // to SetSphere.
    G_vecmag(x, &length);
    if (length > 1e-10)
        QX_CHECK(made->SetSphere(o, x, y, z, sphere->radius));
    else
        QX_CHECK(made->SetSphere(o, sphere->radius));
    QX_CHECK(my_Hand(*this, number, made, result));
    return 1000;
}

long QxSpxStepProcessor::ProcessToroidalSurface(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_toroidal_surface const* torus = instance ? instance->Get_toroidal_surface() : nullptr;
    QX_CHECK_ASSERT(torus);
    point o, x, y, z;
    QX_CHECK(my_Frame(*this, torus, o, x, y, z));
    // The signs are dropped for the geometry, and the sign of the major radius is kept in outer
    // below. A radius of zero is refused for either, so a torus with R = 0 is not turned into a
    // sphere.
    double const R = std::fabs(torus->major_radius);
    double const r = std::fabs(torus->minor_radius);
    if (!my_Length(R) || !my_Length(r))
        return QX_FAIL(1001);
    // A negative major radius selects the inner sheet, unless the entity is a degenerate torus,
    // whose select_outer flag then decides. For example, major -1 and minor 3 without that flag
    // give R = 1, r = 3 and outer = false.
    bool outer = torus->major_radius >= 0.0;
    QxStep_degenerate_toroidal_surface const* degenerate = instance->Get_degenerate_toroidal_surface();
    if (degenerate)
        outer = degenerate->select_outer;
    QxStdAutoPtr<QxSpxTorus> made(new QxSpxTorus());
    if (!made.get())
        return QX_FAIL(1002);
    // With r greater than R the tube crosses the axis and the surface splits into an outer and an
    // inner sheet, so one must be chosen. R = 1, r = 3 goes this way; R = 5, r = 1 and also R = r
    // take the plain torus, where outer plays no part.
    if (r > R) {
        QX_CHECK(made->SetDegenerateTorus(o, x, y, z, R, r, outer));
        // The inner sheet is handed over with its orientation reversed, except when
        // isOneSpaceDesigner is set. In that case, and for the outer sheet, control falls through
        // to the common my_Hand call with the torus itself.
        if (!outer && !isOneSpaceDesigner) {
            QxStdAutoPtr<QxSpxSurface> inverted;
            QX_CHECK(QxSpxInvertedSurface::MakeInvertedSurface(made.get(), inverted));
            QX_CHECK(my_Hand(*this, number, inverted, result));
            return 1000;
        }
    } else {
        QX_CHECK(made->SetTorus(o, x, y, z, R, r));
    }
    QX_CHECK(my_Hand(*this, number, made, result));
    return 1000;
}

long QxSpxStepProcessor::ProcessSurfaceOfRevolution(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_surface_of_revolution const* revolution = instance ? instance->Get_surface_of_revolution() : nullptr;
    QX_CHECK_ASSERT(revolution);
    point a, d;
    QX_CHECK(GetAxis(revolution->axis_position.number, a, d));
    QxStdAutoPtr<QxSpxSurface> base;
    QxStepBase const* swept = Lookup(revolution->swept_curve.number);
    // A swept line has a surface class of its own and is built straight from its point and
    // direction, without making a curve object. Anything else, a failed lookup included, goes
    // through Process, which has to deliver a curve.
    if (swept && swept->GetType() == QxStepType_line) {
        point p, v;
        QX_CHECK(QxStepLine(*this, swept, p, v));
        QxStdAutoPtr<QxSpxRevolvedLineSurface> made(new QxSpxRevolvedLineSurface());
        if (!made.get())
            return QX_FAIL(1002);
        QX_CHECK(made->Create(a, d, p, v, 0.0, 6.283185307179586, 0.0, 0.0));
        base.reset(made.release());
    } else {
        QxStdAutoPtr<QxSpxCurve> curve;
        QX_CHECK(Process(revolution->swept_curve.number, curve));
        QxStdAutoPtr<QxSpxSurfaceOfRevolution> made(new QxSpxSurfaceOfRevolution());
        if (!made.get())
            return QX_FAIL(1002);
        QX_CHECK(made->Create(a, d, curve.get(), 0.0, 6.283185307179586));
        base.reset(made.release());
    }
    // The rest of the import expects the angle as u and the swept curve's parameter as v, so the
    // two directions are exchanged before the angle is rescaled.
    QxStdAutoPtr<QxSpxSwappedSurface> swapped(new QxSpxSwappedSurface());
    if (!swapped.get())
        return QX_FAIL(1002);
    QX_CHECK(swapped->SetBaseSurface(base.get()));
    QxStdAutoPtr<QxSpxReparameterizedSurface> made(new QxSpxReparameterizedSurface());
    if (!made.get())
        return QX_FAIL(1002);
    // The factor is pi / 180 and applies to u only, so that u is given in degrees: 90 maps to
    // 1.5708 and 360 to the full turn of 6.2832 used above. ProcessRectangularTrimmedSurface
    // relies on this when it converts its u limits.
    QX_CHECK(made->Set(swapped.get(), 0.017453292519943295, 0.0, 1.0, 0.0));
    QX_CHECK(my_Hand(*this, number, made, result));
    return 1000;
}

long QxSpxStepProcessor::ProcessSurfaceOfLinearExtrusion(unsigned int number, QxStepBase const* instance,
                                                         Result& result)
{
    QxStep_surface_of_linear_extrusion const* extrusion =
        instance ? instance->Get_surface_of_linear_extrusion() : nullptr;
    QX_CHECK_ASSERT(extrusion);
    point e;
    QX_CHECK(GetVector(extrusion->extrusion_axis.number, e));
    QxStepBase const* swept = Lookup(extrusion->swept_curve.number);
    // An extruded line is complete after this branch and returns at once; the rescaling at the end
    // of the method is for general curves only.
    if (swept && swept->GetType() == QxStepType_line) {
        point p, v;
        QX_CHECK(QxStepLine(*this, swept, p, v));
        QxStdAutoPtr<QxSpxExtrudedLineSurface> made(new QxSpxExtrudedLineSurface());
        if (!made.get())
            return QX_FAIL(1002);
        QX_CHECK(made->Create(p, v, e, 0.0, 0.0, 0.0, 0.0, 1.0));
        QX_CHECK(my_Hand(*this, number, made, result));
        return 1000;
    }
    QxStdAutoPtr<QxSpxCurve> curve;
    QX_CHECK(Process(extrusion->swept_curve.number, curve));
    double t0 = 0.0, t1 = 0.0;
    // The curve's own parameter range is needed for the scale and shift at the end, so it is read
    // before the cylinder is made.
    QX_CHECK(curve->GetParameterRange(t0, t1));
    // A curve of no parameter length would give an unbounded scale.
    if (!(std::fabs(t1 - t0) >= 1e-12) || !std::isfinite(t1 - t0))
        return QX_FAIL(1001);
    QxStdAutoPtr<QxSpxTabulatedCylinder> cylinder(new QxSpxTabulatedCylinder());
    if (!cylinder.get())
        return QX_FAIL(1002);
    QX_CHECK(cylinder->CreateInfinite(curve.get(), e));
    QxStdAutoPtr<QxSpxReparameterizedSurface> made(new QxSpxReparameterizedSurface());
    if (!made.get())
        return QX_FAIL(1002);
    // Scale and shift link the curve's parameter t to the range 0 to 1. With t0 = 2 and t1 = 6
    // they are 0.25 and -0.5, so 2 maps to 0 and 6 to 1. A falling range works too: t0 = 6, t1 = 2
    // gives -0.25 and 1.5, and again t0 maps to 0. v is left unchanged.
    QX_CHECK(made->Set(cylinder.get(), 1.0 / (t1 - t0), -t0 / (t1 - t0), 1.0, 0.0));
    QX_CHECK(my_Hand(*this, number, made, result));
    return 1000;
}

// ---------------------------------------------------------------------------
// Rectangular trimmed and offset surfaces
// ---------------------------------------------------------------------------

long QxSpxStepProcessor::ProcessRectangularTrimmedSurface(unsigned int number, QxStepBase const* instance,
                                                          Result& result)
{
    QxStep_rectangular_trimmed_surface const* trimmed =
        instance ? instance->Get_rectangular_trimmed_surface() : nullptr;
    QX_CHECK_ASSERT(trimmed);
    QxStdAutoPtr<QxSpxSurface> basis;
    QX_CHECK(Process(trimmed->basis_surface.number, basis));
    double u1 = trimmed->u1, u2 = trimmed->u2;
    // The u of a surface of revolution is its angle, read in degrees.
    QxStepBase const* base = Lookup(trimmed->basis_surface.number);
    // The limits are in the file's angle unit, while the surface built by
    // ProcessSurfaceOfRevolution takes degrees: in a file in radians, 0 to 1.5708 becomes 0 to 90.
    // v runs along the swept curve and is no angle, so it is passed as read.
    if (base && base->GetType() == QxStepType_surface_of_revolution) {
        u1 = GetPlaneAngleInDegrees(u1);
        u2 = GetPlaneAngleInDegrees(u2);
    }
    QxStdAutoPtr<QxSpxRectangularTrimmedSurface> made(new QxSpxRectangularTrimmedSurface());
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->Set(basis.get(), u1, u2, trimmed->v1, trimmed->v2));
    QX_CHECK(my_Hand(*this, number, made, result));
    return 1000;
}

long QxSpxStepProcessor::ProcessOffsetSurface(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_offset_surface const* offset = instance ? instance->Get_offset_surface() : nullptr;
    QX_CHECK_ASSERT(offset);
    QxStdAutoPtr<QxSpxSurface> basis;
    // The basis is built first through the general Process call, so it may itself be an offset or
    // trimmed surface; such chains are resolved from the innermost surface outwards. If the basis
    // fails, no offset is made.
    QX_CHECK(Process(offset->basis_surface.number, basis));
    QxStdAutoPtr<QxSpxOffsetSurface> made(new QxSpxOffsetSurface());
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->Create(basis.get(), offset->distance));
    QX_CHECK(my_Hand(*this, number, made, result));
    return 1000;
}
