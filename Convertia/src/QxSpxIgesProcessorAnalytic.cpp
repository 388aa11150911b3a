#include "QxSpxIgesProcessor.h"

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

static long my_Fail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxIgesProcessor", line, static_cast<unsigned short const*>(nullptr));
    return code;
}
#define QX_FAIL(code) my_Fail((code), __LINE__)
#define QX_CHECK(expr)                                                                            \
    do {                                                                                          \
        long qx_status_ = (expr);                                                                 \
        if (qx_status_ != 1000)                                                                   \
            return my_Fail(qx_status_, __LINE__);                                                 \
    } while (0)

static double const s_halfPi = 1.5707963267948966;

// The DE number a required pointer names; pointers that cannot name an
// entity are refused here rather than looked up.
static long my_PointerToDE(int pointer, unsigned int& de)
{
    if (pointer <= 0)
        return QX_FAIL(1001);
    de = static_cast<unsigned int>(pointer);
    return 1000;
}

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
    QX_CHECK(my_PointerToDE(pointer, de));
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
    QxStdAutoPtr<QxSpxObject> made(sphere.release());
    QX_CHECK(AttributesAndTransformations(iterator, made));
    object.reset(made.release());
    return 1000;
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
    unsigned int normalDE = 0;
    QX_CHECK(my_PointerToDE(normalPointer, normalDE));
    QX_CHECK(GetDirection(normalDE, normal));
    QX_CHECK(my_Unit(normal));
    int const form = p_entry.formNumber;
    if (!my_FormKnown(form))
        return 1001;
    QxStdAutoPtr<QxSpxPlane> plane(new QxSpxPlane);
    if (!plane.get())
        return QX_FAIL(1002);
    if (form == 0) {
        QX_CHECK(plane->SetPlane(location, normal));
    } else {
        int referencePointer = 0;
        QX_CHECK(my_ReadPointer(iterator, referencePointer));
        unsigned int referenceDE = 0;
        QX_CHECK(my_PointerToDE(referencePointer, referenceDE));
        point x, y;
        QX_CHECK(GetAxesFromReference(referenceDE, normal, x, y));
        QX_CHECK(plane->SetPlane(location, x, y));
    }
    QxStdAutoPtr<QxSpxObject> made(plane.release());
    QX_CHECK(AttributesAndTransformations(iterator, made));
    object.reset(made.release());
    return 1000;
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
    unsigned int axisDE = 0;
    QX_CHECK(my_PointerToDE(axisPointer, axisDE));
    QX_CHECK(GetDirection(axisDE, axis));
    QX_CHECK(my_Unit(axis));
    int const form = p_entry.formNumber;
    if (!my_FormKnown(form))
        return 1001;
    QxStdAutoPtr<QxSpxCylinder> cylinder(new QxSpxCylinder);
    if (!cylinder.get())
        return QX_FAIL(1002);
    if (form == 0) {
        QX_CHECK(cylinder->SetCylinder(location, axis, radius));
    } else {
        int referencePointer = 0;
        QX_CHECK(my_ReadPointer(iterator, referencePointer));
        unsigned int referenceDE = 0;
        QX_CHECK(my_PointerToDE(referencePointer, referenceDE));
        point x, y;
        QX_CHECK(GetAxesFromReference(referenceDE, axis, x, y));
        QX_CHECK(cylinder->SetCylinder(location, x, y, axis, radius));
    }
    QxStdAutoPtr<QxSpxObject> made(cylinder.release());
    QX_CHECK(AttributesAndTransformations(iterator, made));
    object.reset(made.release());
    return 1000;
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
    unsigned int axisDE = 0;
    QX_CHECK(my_PointerToDE(axisPointer, axisDE));
    QX_CHECK(GetDirection(axisDE, axis));
    QX_CHECK(my_Unit(axis));
    int const form = p_entry.formNumber;
    if (!my_FormKnown(form))
        return 1001;
    QxStdAutoPtr<QxSpxCone> cone(new QxSpxCone);
    if (!cone.get())
        return QX_FAIL(1002);
    if (form == 0) {
        QX_CHECK(cone->SetCone(location, axis, radius, semiAngle));
    } else {
        int referencePointer = 0;
        QX_CHECK(my_ReadPointer(iterator, referencePointer));
        unsigned int referenceDE = 0;
        QX_CHECK(my_PointerToDE(referencePointer, referenceDE));
        point x, y;
        QX_CHECK(GetAxesFromReference(referenceDE, axis, x, y));
        QX_CHECK(cone->SetCone(location, x, y, axis, radius, semiAngle));
    }
    QxStdAutoPtr<QxSpxObject> made(cone.release());
    QX_CHECK(AttributesAndTransformations(iterator, made));
    object.reset(made.release());
    return 1000;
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
        unsigned int axisDE = 0, referenceDE = 0;
        QX_CHECK(my_PointerToDE(axisPointer, axisDE));
        QX_CHECK(my_PointerToDE(referencePointer, referenceDE));
        point axis, x, y;
        QX_CHECK(GetDirection(axisDE, axis));
        QX_CHECK(my_Unit(axis));
        QX_CHECK(GetAxesFromReference(referenceDE, axis, x, y));
        QX_CHECK(sphere->SetSphere(location, x, y, axis, radius));
    }
    QxStdAutoPtr<QxSpxObject> made(sphere.release());
    QX_CHECK(AttributesAndTransformations(iterator, made));
    object.reset(made.release());
    return 1000;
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
    unsigned int axisDE = 0;
    QX_CHECK(my_PointerToDE(axisPointer, axisDE));
    QX_CHECK(GetDirection(axisDE, axis));
    QX_CHECK(my_Unit(axis));
    int const form = p_entry.formNumber;
    if (!my_FormKnown(form))
        return 1001;
    point x, y;
    if (form == 0) {
        QX_CHECK(FindTwoPerpendicularVectors(axis, x, y));
    } else {
        int referencePointer = 0;
        QX_CHECK(my_ReadPointer(iterator, referencePointer));
        unsigned int referenceDE = 0;
        QX_CHECK(my_PointerToDE(referencePointer, referenceDE));
        QX_CHECK(GetAxesFromReference(referenceDE, axis, x, y));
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
    QxStdAutoPtr<QxSpxObject> made(torus.release());
    QX_CHECK(AttributesAndTransformations(iterator, made));
    object.reset(made.release());
    return 1000;
}
