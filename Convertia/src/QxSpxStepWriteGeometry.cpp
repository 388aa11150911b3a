// Geometry of the STEP export: points, directions, placements, B-spline
// curves and surfaces of library records, the elementary surfaces, and
// trimmed surfaces with their trim loops.

#include "QxSpxStepWrite.h"
#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"
#include "QxSpxStepWriteInternal.h"

#include "spx/util.h"

#include <type_traits>
#include <utility>

namespace {

// Enumeration codes written by the geometry.
int const s_CurveFormUnspecified = 6;
int const s_SurfaceFormUnspecified = 11;
int const s_KnotsUnspecified = 2;
int const s_MasterCurve3d = 1;
int const s_Discontinuous = 1;
int const s_Continuous = 2;

// Merges runs of exactly equal neighbouring knots (no tolerance: a reader
// must find the very knots the record holds).
long FillKnots(int last, double const* knots, QxStdVector<int>& multiplicities, QxStdVector<double>& values)
{
    // Takes the index of the last knot, not the count, and needs at least one knot, since the
    // first is read unconditionally. With last = 8 the knots 0 0 0 0 0.5 1 1 1 1 become the values
    // 0, 0.5, 1 with the multiplicities 4, 1, 4.
    double current = knots[0];
    int count = 1;
    for (int i = 1; i <= last; ++i) {
        if (knots[i] == current) {
            ++count;
            continue;
        }
        multiplicities.push_back(count);
        values.push_back(current);
        current = knots[i];
        count = 1;
    }
    // The loop stores a run only when the next value differs, so the final run is still open here.
    // Without these two lines the end knot would be missing.
    multiplicities.push_back(count);
    values.push_back(current);
    long status = QxFOIsOkay(multiplicities);
    return status == 1000 ? QxFOIsOkay(values) : status;
}

// Only the answer 1 counts as yes; any other value is written as false, not as unknown.
void SetLogical(QxStepLogical& logical, short answer) { logical.SetValue(answer == 1); }

} // namespace

// ===========================================================================
// Points, directions, placements
// ===========================================================================

long QxSpxStepCreator::WritePoint(point const* p, QxSpxAttribute const* attributes, unsigned int& number)
{
    // The other point writers that take coordinates end up here. The attributes are used for the
    // name alone; a colour among them is not written at this level.
    if (!p)
        return QX_FAIL(1006);
    QX_MAKE(made, cartesian_point);
    made->coordinates.Reserve(3);
    made->coordinates.push_back(p->x);
    made->coordinates.push_back(p->y);
    made->coordinates.push_back(p->z);
    QX_CHECK(QxFOIsOkay(made->coordinates));
    QX_CHECK(WriteName(attributes, made.Get()));
    QX_STORE(made, number);
    return 1000;
}

// The typed null selects the overload with attributes and means there are none, so the point gets
// an empty name. Control points and placement origins are written this way.
long QxSpxStepCreator::WritePoint(point const* p, unsigned int& number)
{
    QX_CHECK(WritePoint(p, static_cast<QxSpxAttribute const*>(nullptr), number));
    return 1000;
}

// The three ratios are written as given and are not normalized. They stand for a direction, so the
// length of the vector carries no meaning for a reader.
long QxSpxStepCreator::WriteDirection(point const& vector, unsigned int& number)
{
    QX_MAKE(made, direction);
    made->direction_ratios.push_back(vector.x);
    made->direction_ratios.push_back(vector.y);
    made->direction_ratios.push_back(vector.z);
    QX_CHECK(QxFOIsOkay(made->direction_ratios));
    QX_STORE(made, number);
    return 1000;
}

// Writes the origin, the z axis and the x axis as three entities of their own and then the
// placement that refers to them. The y axis is not stored: a reader derives it from the other two
// as z cross x, so the placement describes a right-handed system.
long QxSpxStepCreator::WriteAxis2(QxCoordinateSystem const& system, unsigned int& number)
{
    QX_MAKE(made, axis2_placement_3d);
    unsigned int location = 0, axis = 0, reference = 0;
    QX_CHECK(WritePoint(&system.GetOrigin(), location));
    QX_CHECK(WriteDirection(system.GetZAxis(), axis));
    QX_CHECK(WriteDirection(system.GetXAxis(), reference));
    made->location = location;
    // Both directions are optional in the schema. With a flag left off, a reader would fall back
    // on its default axes and the surface would be turned.
    made->axis.present = true;
    made->axis.value = axis;
    made->ref_direction.present = true;
    made->ref_direction.value = reference;
    QX_STORE(made, number);
    return 1000;
}

// ===========================================================================
// B-spline curves and surfaces of library records
// ===========================================================================

long QxSpxStepCreator::FillInBSpline(curve const* c, QxStep_b_spline_curve* data)
{
    // Fills the part that plain and rational splines have in common. The library returns the last
    // indices, not the counts, so there are last + 1 control points. Each becomes an entity of its
    // own, stored at once, and so has a lower number than the curve that lists it.
    int last = 0, lastKnot = 0;
    short degree = 0;
    cpoint* points = nullptr;
    double* knots = nullptr;
    U_curbre(c, &last, &points, &degree, &lastKnot, &knots);
    data->degree = degree;
    data->control_points_list.Reserve(static_cast<std::uint32_t>(last + 1));
    for (int i = 0; i <= last; ++i) {
        // Only the point's coordinates are taken here; its weight is left to FillInBSplineWeights,
        // which a non-rational curve never calls.
        point const p = A_exteco(points[i]);
        unsigned int made = 0;
        QX_CHECK(WritePoint(&p, made));
        QX_CHECK(QxStepAppend(data->control_points_list, QxStepPointer(made)));
    }
    data->curve_form.code = s_CurveFormUnspecified;
    SetLogical(data->closed_curve, U_iscurc(c));
    // Whether the curve crosses itself is not tested, so the answer written is unknown instead of
    // a claim that could be false.
    data->self_intersect.SetUnknown();
    return 1000;
}

// Reads the record again instead of taking values from FillInBSpline, because the two may fill
// different objects: one shared object for a plain curve, two separate parts for a rational one.
long QxSpxStepCreator::FillInBSplineKnots(curve const* c, QxStep_b_spline_curve_with_knots* data)
{
    int last = 0, lastKnot = 0;
    short degree = 0;
    cpoint* points = nullptr;
    double* knots = nullptr;
    U_curbre(c, &last, &points, &degree, &lastKnot, &knots);
    QX_CHECK(FillKnots(lastKnot, knots, data->knot_multiplicities, data->knots));
    data->knot_spec.code = s_KnotsUnspecified;
    return 1000;
}

// Gives one weight for each control point, in the same order as FillInBSpline lists the points. A
// reader pairs the two lists by index, so both loops have to keep the same range and direction.
long QxSpxStepCreator::FillInBSplineWeights(curve const* c, QxStep_rational_b_spline_curve* data)
{
    int last = 0, lastKnot = 0;
    short degree = 0;
    cpoint* points = nullptr;
    double* knots = nullptr;
    U_curbre(c, &last, &points, &degree, &lastKnot, &knots);
    for (int i = 0; i <= last; ++i)
        data->weights_data.push_back(A_extwei(points[i]));
    QX_CHECK(QxFOIsOkay(data->weights_data));
    return 1000;
}

// The surface counterpart of the curve version. The outer list runs along u and each inner list
// along v, so lastU = 3 and lastV = 1 give four rows of two points. Knots, closure flags and
// weights follow the same assignment of u and v.
long QxSpxStepCreator::FillInBSpline(surface const* s, QxStep_b_spline_surface* data)
{
    int lastU = 0, lastV = 0, lastKnotU = 0, lastKnotV = 0;
    short degreeU = 0, degreeV = 0;
    cpoint** rows = nullptr;
    double *knotsU = nullptr, *knotsV = nullptr;
    U_surbre(s, &lastU, &lastV, &rows, &degreeU, &degreeV, &lastKnotU, &lastKnotV, &knotsU, &knotsV);
    data->u_degree = degreeU;
    data->v_degree = degreeV;
    data->control_points_list.resize(static_cast<std::uint32_t>(lastU + 1));
    // The resize must have succeeded before the rows are indexed below. The outer list keeps its
    // size from here on, which keeps the reference to each row valid while it is filled.
    QX_CHECK(QxFOIsOkay(data->control_points_list));
    for (int i = 0; i <= lastU; ++i) {
        QxStdVector<QxStepPointer>& row = data->control_points_list[static_cast<std::uint32_t>(i)];
        row.Reserve(static_cast<std::uint32_t>(lastV + 1));
        for (int j = 0; j <= lastV; ++j) {
            point const p = A_exteco(rows[i][j]);
            unsigned int made = 0;
            QX_CHECK(WritePoint(&p, made));
            QX_CHECK(QxStepAppend(row, QxStepPointer(made)));
        }
    }
    data->surface_form.code = s_SurfaceFormUnspecified;
    // The second argument selects the direction, 1 for u and 2 for v. A cylinder-like surface is
    // typically closed in one of them only, so the two flags must not be swapped.
    SetLogical(data->u_closed, U_issurc(s, 1));
    SetLogical(data->v_closed, U_issurc(s, 2));
    data->self_intersect.SetUnknown();
    return 1000;
}

// The two knot vectors are compressed independently, each with its own last index, so the u and v
// lists may differ in length.
long QxSpxStepCreator::FillInBSplineKnots(surface const* s, QxStep_b_spline_surface_with_knots* data)
{
    int lastU = 0, lastV = 0, lastKnotU = 0, lastKnotV = 0;
    short degreeU = 0, degreeV = 0;
    cpoint** rows = nullptr;
    double *knotsU = nullptr, *knotsV = nullptr;
    U_surbre(s, &lastU, &lastV, &rows, &degreeU, &degreeV, &lastKnotU, &lastKnotV, &knotsU, &knotsV);
    QX_CHECK(FillKnots(lastKnotU, knotsU, data->u_multiplicities, data->u_knots));
    QX_CHECK(FillKnots(lastKnotV, knotsV, data->v_multiplicities, data->v_knots));
    data->knot_spec.code = s_KnotsUnspecified;
    return 1000;
}

// Uses the same row and column order as the control points, since each weight belongs to the point
// at the same pair of indices.
long QxSpxStepCreator::FillInBSplineWeights(surface const* s, QxStep_rational_b_spline_surface* data)
{
    int lastU = 0, lastV = 0, lastKnotU = 0, lastKnotV = 0;
    short degreeU = 0, degreeV = 0;
    cpoint** rows = nullptr;
    double *knotsU = nullptr, *knotsV = nullptr;
    U_surbre(s, &lastU, &lastV, &rows, &degreeU, &degreeV, &lastKnotU, &lastKnotV, &knotsU, &knotsV);
    data->weights_data.resize(static_cast<std::uint32_t>(lastU + 1));
    QX_CHECK(QxFOIsOkay(data->weights_data));
    for (int i = 0; i <= lastU; ++i) {
        QxStdVector<double>& row = data->weights_data[static_cast<std::uint32_t>(i)];
        for (int j = 0; j <= lastV; ++j)
            row.push_back(A_extwei(rows[i][j]));
        QX_CHECK(QxFOIsOkay(row));
    }
    return 1000;
}


// The data class a wrapper owns.
template <class W>
using QxStepDataOf = typename std::remove_pointer<decltype(std::declval<W&>().Data())>::type;

// A B-spline curve or surface of a library record: a simple instance with
// knots, or, for a rational record, the complex instance whose parts are
// listed in the order a reader of this writer's files expects them.
template <class Record, class Bounded, class Spline, class Knots, class Plain, class Rational>
static long WriteBSplineRecord(QxSpxStepCreator& creator, Record const* record, bool rational,
                               QxSpxAttribute const* attributes, unsigned int& number)
{
    // A plain spline is a single entity that holds the common data, the knots and the name, so the
    // same object goes through all three calls. The rational case below spreads these over
    // separate parts.
    if (!rational) {
        QxStepMade<Knots, QxStepDataOf<Knots> > made;
        if (!made.Ok())
            return QX_FAIL(1002);
        QX_CHECK(creator.FillInBSpline(record, made.Get()));
        QX_CHECK(creator.FillInBSplineKnots(record, made.Get()));
        QX_CHECK(creator.WriteName(attributes, made.Get()));
        QX_CHECK(creator.CheckAndStore(made.Release(), number));
        return 1000;
    }
    // All seven parts are created and checked before any is filled, so running out of memory here
    // fails before a control point has reached the file.
    QxStepPieces pieces;
    QxStepMade<Bounded, QxStepDataOf<Bounded> > boundedPart;
    QxStepMade<Spline, QxStepDataOf<Spline> > spline;
    QxStepMade<Knots, QxStepDataOf<Knots> > knots;
    QxStepMade<Plain, QxStepDataOf<Plain> > plain;
    QxStepMade<QxStepBase_geometric_representation_item, QxStep_geometric_representation_item> geometric;
    QxStepMade<Rational, QxStepDataOf<Rational> > weights;
    QxStepMade<QxStepBase_representation_item, QxStep_representation_item> item;
    if (!boundedPart.Ok() || !spline.Ok() || !knots.Ok() || !plain.Ok() || !geometric.Ok() || !weights.Ok() ||
        !item.Ok())
        return QX_FAIL(1002);
    QX_CHECK(creator.FillInBSpline(record, spline.Get()));
    QX_CHECK(creator.FillInBSplineKnots(record, knots.Get()));
    QX_CHECK(creator.FillInBSplineWeights(record, weights.Get()));
    // In a complex instance the name belongs to the representation item part, which is why it is
    // not set on the spline part.
    QX_CHECK(creator.WriteName(attributes, item.Get()));
    // The parts go in alphabetical order of their upper-case entity names, where the underscore
    // sorts after the letters: BOUNDED comes before B_SPLINE. They are handed over only after all
    // filling is done, and they get one common number when stored.
    QX_PIECE(pieces, boundedPart);
    QX_PIECE(pieces, spline);
    QX_PIECE(pieces, knots);
    QX_PIECE(pieces, plain);
    QX_PIECE(pieces, geometric);
    QX_PIECE(pieces, weights);
    QX_PIECE(pieces, item);
    QX_CHECK(pieces.Store(creator, number));
    return 1000;
}

// Writes a library record as a B-spline entity. Whether it becomes one simple instance or a
// complex one with weights depends on the library's answer to the rational test.
long QxSpxStepCreator::WriteCurve(curve const* c, QxSpxAttribute const* attributes, unsigned int& number)
{
    if (!c)
        return QX_FAIL(1006);
    QX_CHECK((WriteBSplineRecord<curve, QxStepBase_bounded_curve, QxStepBase_b_spline_curve,
                                 QxStepBase_b_spline_curve_with_knots, QxStepBase_curve,
                                 QxStepBase_rational_b_spline_curve>(*this, c, U_iscurr(c) == 1, attributes, number)));
    return 1000;
}

long QxSpxStepCreator::WriteCurve(curve const* c, unsigned int& number)
{
    QX_CHECK(WriteCurve(c, static_cast<QxSpxAttribute const*>(nullptr), number));
    return 1000;
}

// Works like the curve version with the matching surface parts. The template calls the same method
// names for both, and the type of the record picks the right overload.
long QxSpxStepCreator::WriteSurface(surface const* s, QxSpxAttribute const* attributes, unsigned int& number)
{
    if (!s)
        return QX_FAIL(1006);
    QX_CHECK((WriteBSplineRecord<surface, QxStepBase_bounded_surface, QxStepBase_b_spline_surface,
                                 QxStepBase_b_spline_surface_with_knots, QxStepBase_surface,
                                 QxStepBase_rational_b_spline_surface>(*this, s, U_issurr(s) == 1, attributes,
                                                                       number)));
    return 1000;
}

long QxSpxStepCreator::WriteSurface(surface const* s, unsigned int& number)
{
    QX_CHECK(WriteSurface(s, static_cast<QxSpxAttribute const*>(nullptr), number));
    return 1000;
}

// ===========================================================================
// Neutral curves and surfaces
// ===========================================================================

long QxSpxStepCreator::WriteCurve(QxSpxCurve const* c, unsigned int& number)
{
    // This overload returns a number and writes no name, as the attributes are not passed on. The
    // exporter slot for neutral curves therefore converts the curve itself instead of calling this
    // one.
    if (!c)
        return QX_FAIL(1006);
    // The converted record is built with this workspace, so it has to be written before the method
    // ends. Nothing may keep the pointer.
    QxSpxStack workspace;
    curve* nurbs = nullptr;
    QX_CHECK(c->MakeSingleNurbs(workspace(), QxSpxCurveNurbsExact, 1e-5, nurbs));
    QX_CHECK(WriteCurve(nurbs, number));
    return 1000;
}

// Writes any neutral surface as a B-spline and keeps its name. It is the general route and also
// the way out for shapes that have no matching elementary entity. The pointer must not be null;
// WriteSurface checks this for the calls that go through it.
long QxSpxStepCreator::WriteSurfaceNurbs(QxSpxSurface const* s, unsigned int& number)
{
    QxSpxStack workspace;
    surface* nurbs = nullptr;
    QX_CHECK(s->MakeNurbs(workspace(), 1e-5, nurbs));
    QX_CHECK(WriteSurface(nurbs, s->GetFirstAttribute(), number));
    return 1000;
}

// An elementary surface: its placement first, then its own values, its name
// from the neutral surface, and the entity stored.
template <class Wrapper, class Neutral, class Fill>
static long WriteElementary(QxSpxStepCreator& creator, Neutral const* s, Fill&& fill, unsigned int& number)
{
    // Does the common work for all elementary surfaces. The caller's function adds what is
    // particular to the shape, such as radii, before the entity is stored; afterwards the entity
    // has been given away and cannot be changed.
    QxStepMade<Wrapper, QxStepDataOf<Wrapper> > made;
    if (!made.Ok())
        return QX_FAIL(1002);
    unsigned int position = 0;
    QX_CHECK(creator.WriteAxis2(s->GetSystem(), position));
    made->position = position;
    fill(*made.Get());
    QX_CHECK(creator.WriteName(s, made.Get()));
    QX_CHECK(creator.CheckAndStore(made.Release(), number));
    return 1000;
}

// A plane is fully described by its placement, so the function passed in has nothing to add.
long QxSpxStepCreator::WritePlaneSurface(QxSpxPlane const* s, unsigned int& number)
{
    QX_CHECK(WriteElementary<QxStepBase_plane>(*this, s, [](QxStep_plane&) {}, number));
    return 1000;
}

long QxSpxStepCreator::WriteCylinderSurface(QxSpxCylinder const* s, unsigned int& number)
{
    // The STEP cylinder has a single radius, so an elliptical one is written as a B-spline. The
    // comparison is exact: 5 and 5 give a cylinder, while 5 and 5.000001 already give a spline.
    if (s->GetRadius() != s->GetMinorRadius())
        return WriteSurfaceNurbs(s, number);
    QX_CHECK(WriteElementary<QxStepBase_cylindrical_surface>(
        *this, s, [s](QxStep_cylindrical_surface& made) { made.radius = s->GetRadius(); }, number));
    return 1000;
}

long QxSpxStepCreator::WriteConeSurface(QxSpxCone const* s, unsigned int& number)
{
    double const angle = s->GetSemiAngle();
    // Besides equal radii, the STEP cone needs a half angle strictly between 0 and a right angle,
    // in radians. An angle of 0.5 is written directly, while 0 and -0.5 go to the B-spline. The
    // negated form of the test also sends a NaN there, which two separate comparisons for too
    // small and too large would let through.
    if (s->GetRadius() != s->GetMinorRadius() || !(angle > 0.0 && angle < 1.5707963267948966))
        return WriteSurfaceNurbs(s, number);
    QX_CHECK(WriteElementary<QxStepBase_conical_surface>(
        *this, s,
        [s, angle](QxStep_conical_surface& made) {
            made.radius = s->GetRadius();
            made.semi_angle = angle;
        },
        number));
    return 1000;
}

long QxSpxStepCreator::WriteSphereSurface(QxSpxSphere const* s, unsigned int& number)
{
    QX_CHECK(WriteElementary<QxStepBase_spherical_surface>(
        *this, s, [s](QxStep_spherical_surface& made) { made.radius = s->GetRadius(); }, number));
    return 1000;
}

long QxSpxStepCreator::WriteTorusSurface(QxSpxTorus const* s, unsigned int& number)
{
    // A degenerate torus has an entity type of its own, with a flag that tells which of the two
    // sheets of the self-crossing surface is meant. The ordinary entity has no place for that
    // flag, so the distinction would be lost.
    if (s->IsDegenerate()) {
        QX_CHECK(WriteElementary<QxStepBase_degenerate_toroidal_surface>(
            *this, s,
            [s](QxStep_degenerate_toroidal_surface& made) {
                made.major_radius = s->GetMajorRadius();
                made.minor_radius = s->GetMinorRadius();
                made.select_outer = s->GetSelectOuter();
            },
            number));
        return 1000;
    }
    QX_CHECK(WriteElementary<QxStepBase_toroidal_surface>(
        *this, s,
        [s](QxStep_toroidal_surface& made) {
            made.major_radius = s->GetMajorRadius();
            made.minor_radius = s->GetMinorRadius();
        },
        number));
    return 1000;
}

// Chooses the elementary writer by the surface's type code. Each code is paired with the class it
// is cast to, so a new case needs the right pair. Other types, and all surfaces when
// writeAnalyticSurfaces is off, go to the B-spline route. The surface's colour is not written
// here.
long QxSpxStepCreator::WriteSurface(QxSpxSurface const* s, unsigned int& number)
{
    if (!s)
        return QX_FAIL(1006);
    if (writeAnalyticSurfaces) {
        switch (s->GetMinorType()) {
        case 1:
            QX_CHECK(WritePlaneSurface(static_cast<QxSpxPlane const*>(s), number));
            return 1000;
        case 2:
            QX_CHECK(WriteCylinderSurface(static_cast<QxSpxCylinder const*>(s), number));
            return 1000;
        case 3:
            QX_CHECK(WriteConeSurface(static_cast<QxSpxCone const*>(s), number));
            return 1000;
        case 4:
            QX_CHECK(WriteSphereSurface(static_cast<QxSpxSphere const*>(s), number));
            return 1000;
        case 5:
            QX_CHECK(WriteTorusSurface(static_cast<QxSpxTorus const*>(s), number));
            return 1000;
        default:
            // Leaves the switch for the general B-spline writer below, so an unknown type is still
            // exported.
            break;
        }
    }
    QX_CHECK(WriteSurfaceNurbs(s, number));
    return 1000;
}

// ===========================================================================
// Exporter slots of geometry
// ===========================================================================

long QxSpxStepCreator::WritePoint(point const* p)
{
    return QxStepGuarded([&]() -> long {
        unsigned int number = 0;
        QX_CHECK(WritePoint(p, number));
        // Only the number is kept; Postlude later puts it into the geometric set. Points share the
        // list with surfaces because that set accepts both, whereas the curve list ends up in a
        // set written as a wireframe.
        QX_CHECK(QxStepAppend(surfaceSetItems, number));
        return 1000;
    });
}

// Takes a library curve, which has no attributes, so there is no name or colour to write. The
// curve goes into the wireframe list.
long QxSpxStepCreator::WriteCurve(curve const* c)
{
    return QxStepGuarded([&]() -> long {
        unsigned int number = 0;
        QX_CHECK(WriteCurve(c, number));
        QX_CHECK(QxStepAppend(curveSetItems, number));
        return 1000;
    });
}

long QxSpxStepCreator::WriteSurface(surface const* s)
{
    return QxStepGuarded([&]() -> long {
        unsigned int number = 0;
        QX_CHECK(WriteSurface(s, number));
        QX_CHECK(QxStepAppend(surfaceSetItems, number));
        return 1000;
    });
}

long QxSpxStepCreator::WritePoint(QxSpxPoint const* p)
{
    return QxStepGuarded([&]() -> long {
        if (!p)
            return QX_FAIL(1006);
        unsigned int number = 0;
        // Passing the attributes gives the loose point its name.
        QX_CHECK(WritePoint(&p->GetPoint(), p->GetFirstAttribute(), number));
        QX_CHECK(QxStepAppend(surfaceSetItems, number));
        return 1000;
    });
}

// The styled item that applies a presentation style to one written item.
static long StyleItem(QxSpxStepCreator& creator, unsigned int assignment, unsigned int item)
{
    // Both arguments are numbers of stored entities: the style from WriteCurveColor or
    // WriteSurfaceColor and the geometry it applies to. The styled item's own number is dropped
    // because nothing here refers to it.
    QX_MAKE(styled, styled_item);
    QX_CHECK(QxStepAppend(styled->styles, QxStepPointer(assignment)));
    styled->item = item;
    unsigned int made = 0;
    QX_CHECK(creator.CheckAndStore(styled.Release(), made));
    return 1000;
}

long QxSpxStepCreator::WriteCurve(QxSpxCurve const* c)
{
    return QxStepGuarded([&]() -> long {
        if (!c)
            return QX_FAIL(1006);
        QxSpxStack workspace;
        curve* nurbs = nullptr;
        // The exact conversion is asked for as a single curve, so that one loose item, one name
        // and one colour belong to it.
        QX_CHECK(c->MakeSingleNurbs(workspace(), QxSpxCurveNurbsExact, 1e-5, nurbs));
        unsigned int number = 0;
        QX_CHECK(WriteCurve(nurbs, c->GetFirstAttribute(), number));
        QX_CHECK(QxStepAppend(curveSetItems, number));
        // The colour comes after the geometry because the styled item needs the curve's number. A
        // curve without a colour attribute gets no style at all.
        if (QxSpxColor const* colour = FindAttribute<QxSpxColor>(c->GetFirstAttribute())) {
            unsigned int assignment = 0;
            QX_CHECK(WriteCurveColor(colour->GetRed(), colour->GetGreen(), colour->GetBlue(), assignment));
            QX_CHECK(StyleItem(*this, assignment, number));
        }
        return 1000;
    });
}

long QxSpxStepCreator::WriteSurface(QxSpxSurface const* s)
{
    return QxStepGuarded([&]() -> long {
        unsigned int number = 0;
        // This call refuses a null surface, so the attribute access further down needs no test of
        // its own. The order of the two must be kept.
        QX_CHECK(WriteSurface(s, number));
        QX_CHECK(QxStepAppend(surfaceSetItems, number));
        if (QxSpxColor const* colour = FindAttribute<QxSpxColor>(s->GetFirstAttribute())) {
            unsigned int assignment = 0;
            QX_CHECK(WriteSurfaceColor(colour->GetRed(), colour->GetGreen(), colour->GetBlue(), assignment));
            QX_CHECK(StyleItem(*this, assignment, number));
        }
        return 1000;
    });
}

// ===========================================================================
// Trimmed surfaces
// ===========================================================================

long QxSpxStepCreator::FillCompositeCurve(QxStep_composite_curve* composite, QxStdVector<unsigned int> const& numbers,
                                          bool closed)
{
    // Turns written curves into the segments of one composite curve, in the order given. The list
    // is sized first and filled by index, with each segment stored before its number is entered.
    // An empty list gives a composite without segments.
    QX_CHECK(QxFOIsOkay(numbers));
    composite->segments.resize(numbers.size());
    QX_CHECK(QxFOIsOkay(composite->segments));
    for (std::uint32_t i = 0; i < numbers.size(); ++i) {
        QX_MAKE(segment, composite_curve_segment);
        bool const last = i + 1 == numbers.size();
        // The transition describes the joint at the end of a segment. Three segments of a closed
        // curve are all continuous, the last one leading back to the first; for an open curve they
        // are continuous, continuous and discontinuous.
        segment->transition.code = last && !closed ? s_Discontinuous : s_Continuous;
        // The curves are used in their own direction, so they must already follow one another head
        // to tail.
        segment->same_sense = true;
        segment->parent_curve = numbers[i];
        unsigned int made = 0;
        QX_STORE(segment, made);
        composite->segments[i] = made;
    }
    composite->self_intersect.SetUnknown();
    return 1000;
}

// Writes one loop as a boundary curve on a surface already stored under the number basis. Only the
// loop's model-space curve is used; a loop without one is refused with 1001.
long QxSpxStepCreator::WriteTrimLoop(unsigned int basis, QxSpxTrimLoop const* loop, unsigned int& number)
{
    if (!loop || !loop->GetModelSpaceLoop())
        return QX_FAIL(1001);
    QxSpxStack workspace;
    QxStdVector<curve*> nurbs;
    // The curve is split at its breaks, and each resulting piece becomes one segment of the
    // boundary. A smooth loop may yield a single piece, a rectangular one typically four.
    QX_CHECK(loop->GetModelSpaceLoop()->MakeNurbs(workspace(), QxSpxCurveNurbsSplitAtBreaks, 0.001, nurbs));
    QX_CHECK(QxFOIsOkay(nurbs));
    QxStdVector<unsigned int> pieces;
    for (std::uint32_t i = 0; i < nurbs.size(); ++i) {
        QX_MAKE(bounded, bounded_surface_curve);
        unsigned int curveNumber = 0;
        QX_CHECK(WriteCurve(nurbs[i], curveNumber));
        bounded->curve_3d = curveNumber;
        // The segment names the basis surface as the geometry it lies on, and the line below
        // declares the 3D curve the leading description. Passing another surface's number would
        // tie the loop to the wrong face.
        QX_CHECK(QxStepAppend(bounded->associated_geometry, QxStepPointer(basis)));
        bounded->master_representation.code = s_MasterCurve3d;
        unsigned int made = 0;
        QX_STORE(bounded, made);
        QX_CHECK(QxStepAppend(pieces, made));
    }
    QX_MAKE(boundary, boundary_curve);
    // A trim loop always closes, so even its last segment is marked as continuous.
    QX_CHECK(FillCompositeCurve(boundary.Get(), pieces, true));
    QX_STORE(boundary, number);
    return 1000;
}

long QxSpxStepCreator::WriteTrimmedSurface(QxSpxTrimmedSurface const* trimmedSurface, unsigned int& number)
{
    if (!trimmedSurface)
        return QX_FAIL(1006);
    // Both conditions are tested before anything is stored, so a refusal leaves the file as it
    // was. The orientation matters because the loops are written exactly as they run, and an
    // infinite surface would have no bounded region to describe.
    if (!trimmedSurface->AreTrimLoopsCorrectlyOriented() || trimmedSurface->IsSurfaceInfinite())
        return QX_FAIL(1001);
    QX_MAKE(made, curve_bounded_surface);
    unsigned int basis = 0;
    // The basis is written once and shared by all loops. It is not added to the loose items, and a
    // colour attached to it is not looked at on this path; only the trimmed surface's own colour
    // counts.
    QX_CHECK(WriteSurface(trimmedSurface->GetSurface(), basis));
    made->basis_surface = basis;
    QxStdVector<QxSpxTrimLoop*> const& loops = trimmedSurface->GetTrimLoops();
    made->boundaries.resize(loops.size());
    QX_CHECK(QxFOIsOkay(made->boundaries));
    for (std::uint32_t i = 0; i < loops.size(); ++i) {
        unsigned int boundary = 0;
        QX_CHECK(WriteTrimLoop(basis, loops[i], boundary));
        made->boundaries[i] = boundary;
    }
    // True when the outer edge is the natural border of the surface itself, which tells a reader
    // that the listed loops do not include an outer one drawn as a curve.
    made->implicit_outer = trimmedSurface->IsOuterTrimLoopNatural();
    QX_CHECK(WriteName(trimmedSurface, made.Get()));
    unsigned int surfaceNumber = 0;
    QX_STORE(made, surfaceNumber);
    // The number is passed out before the colour is written, so it is already set if styling
    // fails, although the status then reports the failure.
    number = surfaceNumber;
    if (QxSpxColor const* colour = FindAttribute<QxSpxColor>(trimmedSurface->GetFirstAttribute())) {
        unsigned int assignment = 0;
        QX_CHECK(WriteSurfaceColor(colour->GetRed(), colour->GetGreen(), colour->GetBlue(), assignment));
        QX_CHECK(StyleItem(*this, assignment, surfaceNumber));
    }
    return 1000;
}

// The inner overload has already written name and colour and rejects null, so this slot only
// records the number for the surface set. Styling it here as well would give the surface two
// styled items.
long QxSpxStepCreator::WriteTrimmedSurface(QxSpxTrimmedSurface const* trimmedSurface)
{
    return QxStepGuarded([&]() -> long {
        unsigned int number = 0;
        QX_CHECK(WriteTrimmedSurface(trimmedSurface, number));
        QX_CHECK(QxStepAppend(surfaceSetItems, number));
        return 1000;
    });
}
