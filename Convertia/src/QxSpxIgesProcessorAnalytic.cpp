#define QX_IGES_SOURCE "QxSpxIgesProcessor"
#include "QxSpxIgesImportInternal.h"

#include "QxSpxSurface.h"

#include <cmath>

// The processing of IGES analytic surfaces: the sphere primitive and the
// plane, cylindrical, conical, spherical and toroidal surfaces.
//
// The location is a point entity processed in full, with its own
// transformation. The axis, normal and reference directions are read as the
// three numbers stored in their direction entities, without the directions'
// own transformations. This reading is kept on purpose: a direction entity
// that carries a transformation is taken as stored, even though the located
// point beside it is transformed.

static double const s_halfPi = 1.5707963267948966;

// The pointer at the iterator, then one step.
static long my_ReadPointer(QxFFDIterator& iterator, int& pointer)
{
    pointer = iterator.GetPointer(0);
    QX_CHECK(iterator++);
    return 1000;
}

static long my_ReadReal(QxFFDIterator& iterator, double& value)
{
    value = iterator.GetReal(0.0);
    QX_CHECK(iterator++);
    return 1000;
}

// The located point of an analytic surface, processed with its own
// attributes and transformation.
static long my_Location(QxSpxIges& context, int pointer, point& location)
{
    unsigned int de = 0;
    QX_CHECK(QxIgesPointerToDE(pointer, de));
    QxStdAutoPtr<QxSpxPoint> made;
    QX_CHECK(context.Process(de, made));
    location = made->GetPoint();
    return 1000;
}

// Only forms 0 and 1 are defined; others fail without a report of their own
// (the entity's failure is reported by the dispatcher).
static bool my_FormKnown(int form)
{
    return form == 0 || form == 1;
}

// An axis or normal as a unit vector. Direction entities need not be of unit
// length, and the reference direction is made perpendicular to the axis by
// taking off its component along the axis, which only a unit axis gives.
static long my_Unit(point& direction)
{
    double const length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (!(length > 0.0) || !std::isfinite(length))
        return QX_FAIL(1001);
    direction.x /= length;
    direction.y /= length;
    direction.z /= length;
    return 1000;
}

// The unit axis or normal a required pointer names. Each step reports its own
// failure and the caller reports the axis's, as for any other parameter.
static long my_UnitDirection(QxSpxIgesProcessor& processor, int pointer, point& direction)
{
    unsigned int de = 0;
    long status = QxIgesPointerToDE(pointer, de);
    if (status == 1000)
        status = processor.GetDirection(de, direction);
    if (status == 1000)
        status = my_Unit(direction);
    return status;
}

// The x and y axes of form 1, from the reference direction whose pointer is
// the next parameter, made perpendicular to the unit axis z.
static long my_ReferenceAxes(QxSpxIgesProcessor& processor, QxFFDIterator& iterator, point const& z, point& x,
                             point& y)
{
    int pointer = 0;
    long status = my_ReadPointer(iterator, pointer);
    unsigned int de = 0;
    if (status == 1000)
        status = QxIgesPointerToDE(pointer, de);
    if (status == 1000)
        status = processor.GetAxesFromReference(de, z, x, y);
    return status;
}

// ---------------------------------------------------------------------------
// 158 sphere primitive
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process158(QxStdAutoPtr<QxSpxObject>& object)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    double radius = 0.0;
    QX_CHECK(my_ReadReal(iterator, radius));
    point centre;
    QX_CHECK(ReadPoint(iterator, centre));
    QxStdAutoPtr<QxSpxSphere> sphere(new QxSpxSphere);
    if (!sphere.get())
        return QX_FAIL(1002);
    QX_CHECK(sphere->SetSphere(centre, radius));
    return QxIgesFinish(*this, iterator, sphere, object);
}

// ---------------------------------------------------------------------------
// 190 plane surface
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process190(QxStdAutoPtr<QxSpxObject>& object)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    int locationPointer = 0, normalPointer = 0;
    QX_CHECK(my_ReadPointer(iterator, locationPointer));
    QX_CHECK(my_ReadPointer(iterator, normalPointer));
    point location, normal;
    QX_CHECK(my_Location(p_context, locationPointer, location));
    QX_CHECK(my_UnitDirection(*this, normalPointer, normal));
    int const form = p_entry.formNumber;
    if (!my_FormKnown(form))
        return 1001;
    QxStdAutoPtr<QxSpxPlane> plane(new QxSpxPlane);
    if (!plane.get())
        return QX_FAIL(1002);
    if (form == 0) {
        QX_CHECK(plane->SetPlane(location, normal));
    } else {
        point x, y;
        QX_CHECK(my_ReferenceAxes(*this, iterator, normal, x, y));
        QX_CHECK(plane->SetPlane(location, x, y));
    }
    return QxIgesFinish(*this, iterator, plane, object);
}

// ---------------------------------------------------------------------------
// 192 right circular cylindrical surface
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process192(QxStdAutoPtr<QxSpxObject>& object)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    int locationPointer = 0, axisPointer = 0;
    double radius = 0.0;
    QX_CHECK(my_ReadPointer(iterator, locationPointer));
    QX_CHECK(my_ReadPointer(iterator, axisPointer));
    QX_CHECK(my_ReadReal(iterator, radius));
    point location, axis;
    QX_CHECK(my_Location(p_context, locationPointer, location));
    QX_CHECK(my_UnitDirection(*this, axisPointer, axis));
    int const form = p_entry.formNumber;
    if (!my_FormKnown(form))
        return 1001;
    QxStdAutoPtr<QxSpxCylinder> cylinder(new QxSpxCylinder);
    if (!cylinder.get())
        return QX_FAIL(1002);
    if (form == 0) {
        QX_CHECK(cylinder->SetCylinder(location, axis, radius));
    } else {
        point x, y;
        QX_CHECK(my_ReferenceAxes(*this, iterator, axis, x, y));
        QX_CHECK(cylinder->SetCylinder(location, x, y, axis, radius));
    }
    return QxIgesFinish(*this, iterator, cylinder, object);
}

// ---------------------------------------------------------------------------
// 194 right circular conical surface
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process194(QxStdAutoPtr<QxSpxObject>& object)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    int locationPointer = 0, axisPointer = 0;
    double radius = 0.0, semiAngle = 0.0;
    QX_CHECK(my_ReadPointer(iterator, locationPointer));
    QX_CHECK(my_ReadPointer(iterator, axisPointer));
    QX_CHECK(my_ReadReal(iterator, radius));
    QX_CHECK(my_ReadReal(iterator, semiAngle));
    // Some writers store radians; even from them a value beyond a right angle
    // can only be degrees.
    if (!p_context.IsConeSemiAngleInRadians() || semiAngle > s_halfPi)
        semiAngle = QxDegreesToRadians(semiAngle);
    point location, axis;
    QX_CHECK(my_Location(p_context, locationPointer, location));
    QX_CHECK(my_UnitDirection(*this, axisPointer, axis));
    int const form = p_entry.formNumber;
    if (!my_FormKnown(form))
        return 1001;
    QxStdAutoPtr<QxSpxCone> cone(new QxSpxCone);
    if (!cone.get())
        return QX_FAIL(1002);
    if (form == 0) {
        QX_CHECK(cone->SetCone(location, axis, radius, semiAngle));
    } else {
        point x, y;
        QX_CHECK(my_ReferenceAxes(*this, iterator, axis, x, y));
        QX_CHECK(cone->SetCone(location, x, y, axis, radius, semiAngle));
    }
    return QxIgesFinish(*this, iterator, cone, object);
}

// ---------------------------------------------------------------------------
// 196 spherical surface
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process196(QxStdAutoPtr<QxSpxObject>& object)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    int locationPointer = 0;
    double radius = 0.0;
    QX_CHECK(my_ReadPointer(iterator, locationPointer));
    QX_CHECK(my_ReadReal(iterator, radius));
    point location;
    QX_CHECK(my_Location(p_context, locationPointer, location));
    int const form = p_entry.formNumber;
    if (!my_FormKnown(form))
        return 1001;
    QxStdAutoPtr<QxSpxSphere> sphere(new QxSpxSphere);
    if (!sphere.get())
        return QX_FAIL(1002);
    if (form == 0) {
        QX_CHECK(sphere->SetSphere(location, radius));
    } else {
        // The axis comes after the radius, the reference direction last.
        int axisPointer = 0, referencePointer = 0;
        QX_CHECK(my_ReadPointer(iterator, axisPointer));
        QX_CHECK(my_ReadPointer(iterator, referencePointer));
        // Both pointers are checked before either entity is read.
        unsigned int referenceDE = 0;
        QX_CHECK(QxIgesPointerToDE(referencePointer, referenceDE));
        point axis, x, y;
        QX_CHECK(my_UnitDirection(*this, axisPointer, axis));
        QX_CHECK(GetAxesFromReference(referenceDE, axis, x, y));
        QX_CHECK(sphere->SetSphere(location, x, y, axis, radius));
    }
    return QxIgesFinish(*this, iterator, sphere, object);
}

// ---------------------------------------------------------------------------
// 198 toroidal surface
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process198(QxStdAutoPtr<QxSpxObject>& object)
{
    QxFFDIterator iterator(p_parameters);
    QX_CHECK(iterator++);
    int locationPointer = 0, axisPointer = 0;
    double major = 0.0, minor = 0.0;
    QX_CHECK(my_ReadPointer(iterator, locationPointer));
    QX_CHECK(my_ReadPointer(iterator, axisPointer));
    QX_CHECK(my_ReadReal(iterator, major));
    QX_CHECK(my_ReadReal(iterator, minor));
    point location, axis;
    QX_CHECK(my_Location(p_context, locationPointer, location));
    QX_CHECK(my_UnitDirection(*this, axisPointer, axis));
    int const form = p_entry.formNumber;
    if (!my_FormKnown(form))
        return 1001;
    point x, y;
    if (form == 0) {
        QX_CHECK(FindTwoPerpendicularVectors(axis, x, y));
    } else {
        QX_CHECK(my_ReferenceAxes(*this, iterator, axis, x, y));
    }
    QxStdAutoPtr<QxSpxTorus> torus(new QxSpxTorus);
    if (!torus.get())
        return QX_FAIL(1002);
    if (major > minor) {
        QX_CHECK(torus->SetTorus(location, x, y, axis, major, minor));
    } else if (major < minor) {
        QX_CHECK(torus->SetDegenerateTorus(location, x, y, axis, major, minor, true));
    } else {
        // Equal radii: the torus touches its axis; the whole of it is the
        // outer part, which the ordinary set-up with the outer flag gives.
        QX_CHECK(torus->SetTorus(location, x, y, axis, major, minor, true));
    }
    return QxIgesFinish(*this, iterator, torus, object);
}
