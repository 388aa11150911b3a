// Plane, cylinder, cone, sphere and torus nodes, and circle and ellipse arcs,
// as neutral surfaces and curves.

#include "QxSpxParasolidProcessor.h"
#include "QxParasolidInternal.h"

#include <cmath>
#include <new>

namespace {

// Each surface routine reads a placement and its sizes from a node, builds the matching neutral
// surface and hands it over through result after its steps have succeeded. GetSystemNormal turns
// an origin, a normal and an x axis into a coordinate system, and two small helpers fix the field
// names for node kinds that share them. Cylinders and cones go through my_InRadians as well;
// planes, spheres and tori do not. Circles and ellipses meet in one ProcessEllipse overload, which
// passes the optional ends on to MakeEllipse. Status 1000 means success, and a failed step ends
// the routine with its own status.
char const* const s_source = "QxSpxParasolidProcessor";

// The neutral cylinder and cone take their angle in degrees; the file's are
// radians.
double const s_degreesPerRadian = 57.29577951308232;

long my_ReadDouble(QxParasolidData const& node, char const* field, double& value)
{
    PS_PASS_ON(node.GetDouble(QxStdString(field), value));
    return 1000;
}

// Wraps an angular surface so that its u is in radians.
long my_InRadians(QxSpxSurface const& angular, QxStdAutoPtr<QxSpxSurface>& result)
{
    QxStdAutoPtr<QxSpxReparameterizedSurface> wrapped(new QxSpxReparameterizedSurface());
    if (wrapped.get() == nullptr)
        PS_FAIL(1002);
    // The numbers are scale and offset for u, then for v. A u of 1.5708 reaches the angular
    // surface as 90, while v passes through unchanged.
    PS_PASS_ON(wrapped->Set(&angular, s_degreesPerRadian, 0.0, 1.0, 0.0));
    // Ownership moves only after Set has succeeded, so a failure leaves result as it was.
    result.reset(wrapped.release());
    return 1000;
}

} // namespace

// Copies the coordinates without any change of unit. Positions and directions share the type
// point, so this and QxConvertVector differ in name only.
point QxConvertPoint(QxPsVector const& value)
{
    return QxMakeVector(value.x, value.y, value.z);
}

point QxConvertVector(QxPsVector const& value)
{
    return QxMakeVector(value.x, value.y, value.z);
}

// Reads one end of a curve, which may be given by a point, a parameter, both or neither. With a
// null point and a parameter of 0.5, pointKnown is false and endKnown is true; with both null,
// both flags are false. The flags are written last, so they hold nothing new if a read fails.
long GetEnd(QxParasolidData const& node, QxStdString const& pointField, QxStdString const& parameterField,
            bool& endKnown, bool& pointKnown, point& end, double& parameter)
{
    QxPsVector read{};
    PS_PASS_ON(node.GetVector(pointField, read));
    // The conversion runs even for a null point, so end is meaningful only when pointKnown comes
    // back true.
    end = QxConvertVector(read);
    PS_PASS_ON(node.GetDouble(parameterField, parameter));
    // The null marker is an exact value, hence the plain comparison; x alone decides for the whole
    // point.
    pointKnown = read.x != QxParasolidNullDouble;
    endKnown = pointKnown || parameter != QxParasolidNullDouble;
    return 1000;
}

// The three field names are parameters because node kinds label the same placement differently.
// All three vectors are read before system is touched.
long QxSpxParasolidProcessor::GetSystemNormal(QxParasolidData const& node, QxStdString const& origin,
                                              QxStdString const& normal, QxStdString const& xAxis,
                                              QxCoordinateSystem& system) const
{
    QxPsVector o{}, n{}, x{};
    PS_PASS_ON(node.GetVector(origin, o));
    PS_PASS_ON(node.GetVector(normal, n));
    PS_PASS_ON(node.GetVector(xAxis, x));
    PS_PASS_ON(system.SetSystemNormal(QxConvertPoint(o), QxConvertVector(n), QxConvertVector(x)));
    return 1000;
}

// Serves circles and ellipses, whose nodes name the direction "normal"; spheres and tori also have
// a "centre" but call it "axis", so they cannot use this helper.
long QxSpxParasolidProcessor::GetSystemNormalConic(QxParasolidData const& node, QxCoordinateSystem& system) const
{
    PS_PASS_ON(GetSystemNormal(node, QxStdString("centre"), QxStdString("normal"), QxStdString("x_axis"), system));
    return 1000;
}

// Shared by cylinders and cones, which both store their origin as "pvec" and their direction as
// "axis".
long QxSpxParasolidProcessor::GetSystemNormalCone(QxParasolidData const& node, QxCoordinateSystem& system) const
{
    PS_PASS_ON(GetSystemNormal(node, QxStdString("pvec"), QxStdString("axis"), QxStdString("x_axis"), system));
    return 1000;
}

long QxSpxParasolidProcessor::ProcessPlane(QxParasolidData const& node, QxStdAutoPtr<QxSpxSurface>& result)
{
    QxCoordinateSystem system;
    // A plane pairs "pvec" with "normal", a mix that neither helper covers.
    PS_PASS_ON(GetSystemNormal(node, QxStdString("pvec"), QxStdString("normal"), QxStdString("x_axis"), system));
    QxStdAutoPtr<QxSpxPlane> plane(new QxSpxPlane());
    if (plane.get() == nullptr)
        PS_FAIL(1002);
    PS_PASS_ON(plane->SetPlane(system));
    result.reset(plane.release());
    return 1000;
}

long QxSpxParasolidProcessor::ProcessCylinder(QxParasolidData const& node, QxStdAutoPtr<QxSpxSurface>& result)
{
    QxCoordinateSystem system;
    PS_PASS_ON(GetSystemNormalCone(node, system));
    double radius = 0;
    PS_PASS_ON(my_ReadDouble(node, "radius", radius));
    // The cylinder is only the inner surface here; what the caller receives is the wrapper made by
    // my_InRadians.
    QxSpxCylinder cylinder;
    PS_PASS_ON(cylinder.SetCylinder(system, radius));
    PS_PASS_ON(my_InRadians(cylinder, result));
    return 1000;
}

long QxSpxParasolidProcessor::ProcessCone(QxParasolidData const& node, QxStdAutoPtr<QxSpxSurface>& result)
{
    QxCoordinateSystem system;
    PS_PASS_ON(GetSystemNormalCone(node, system));
    double radius = 0, sine = 0, cosine = 0;
    PS_PASS_ON(my_ReadDouble(node, "radius", radius));
    PS_PASS_ON(my_ReadDouble(node, "sin_half_angle", sine));
    PS_PASS_ON(my_ReadDouble(node, "cos_half_angle", cosine));
    QxSpxCone cone;
    // Taking both sine and cosine keeps the sign and quadrant of the half angle and needs no
    // division. A sine of 0.5 with a cosine of 0.8660 gives 0.5236 radians.
    PS_PASS_ON(cone.SetCone(system, radius, std::atan2(sine, cosine)));
    PS_PASS_ON(my_InRadians(cone, result));
    return 1000;
}

long QxSpxParasolidProcessor::ProcessSphere(QxParasolidData const& node, QxStdAutoPtr<QxSpxSurface>& result)
{
    QxCoordinateSystem system;
    PS_PASS_ON(GetSystemNormal(node, QxStdString("centre"), QxStdString("axis"), QxStdString("x_axis"), system));
    double radius = 0;
    PS_PASS_ON(my_ReadDouble(node, "radius", radius));
    // The sphere is held by its own type until SetSphere has succeeded, and is then released into
    // the more general result.
    QxStdAutoPtr<QxSpxSphere> sphere(new QxSpxSphere());
    if (sphere.get() == nullptr)
        PS_FAIL(1002);
    PS_PASS_ON(sphere->SetSphere(system, radius));
    result.reset(sphere.release());
    return 1000;
}

long QxSpxParasolidProcessor::ProcessTorus(QxParasolidData const& node, QxStdAutoPtr<QxSpxSurface>& result)
{
    QxCoordinateSystem system;
    PS_PASS_ON(GetSystemNormal(node, QxStdString("centre"), QxStdString("axis"), QxStdString("x_axis"), system));
    double major = 0, minor = 0;
    PS_PASS_ON(my_ReadDouble(node, "major_radius", major));
    PS_PASS_ON(my_ReadDouble(node, "minor_radius", minor));
    // The sign of the major radius carries a choice, so it must be noted before fabs removes it.
    bool selectOuter = major >= 0.0;
    double R = std::fabs(major), r = std::fabs(minor);
    QxStdAutoPtr<QxSpxTorus> torus(new QxSpxTorus());
    if (torus.get() == nullptr)
        PS_FAIL(1002);
    // Radii 5 and 2 give an ordinary ring, as do equal radii. With 2 and 5 the tube is wider than
    // the ring and the surface crosses itself, so the outer part is chosen; with -2 and 5 it is
    // the inner part.
    if (r > R) {
        PS_PASS_ON(torus->SetDegenerateTorus(system, R, r, selectOuter));
        if (!selectOuter) {
            // A negative major radius selects the inner, self-intersecting part
            // with its normal reversed.
            QxStdAutoPtr<QxSpxSurface> inverted;
            PS_PASS_ON(QxSpxInvertedSurface::MakeInvertedSurface(torus.get(), inverted));
            result.reset(inverted.release());
            return 1000;
        }
    } else {
        PS_PASS_ON(torus->SetTorus(system, R, r));
    }
    result.reset(torus.release());
    return 1000;
}

// A circle is treated as an ellipse with both radii equal: a radius of 3 is passed on as major 3
// and minor 3. Start and end go through untouched.
long QxSpxParasolidProcessor::ProcessCircle(QxParasolidData const& node, bool hasStart, point const& start,
                                            double startParameter, bool hasEnd, point const& end,
                                            double endParameter, QxStdAutoPtr<QxSpxCurve>& result)
{
    double radius = 0;
    PS_PASS_ON(my_ReadDouble(node, "radius", radius));
    PS_PASS_ON(ProcessEllipse(node, hasStart, start, startParameter, hasEnd, end, endParameter, radius, radius,
                              result));
    return 1000;
}

// Differs from the circle only in where the radii come from; the two extra doubles in the call
// below select the overload that does the work.
long QxSpxParasolidProcessor::ProcessEllipse(QxParasolidData const& node, bool hasStart, point const& start,
                                             double startParameter, bool hasEnd, point const& end,
                                             double endParameter, QxStdAutoPtr<QxSpxCurve>& result)
{
    double major = 0, minor = 0;
    PS_PASS_ON(my_ReadDouble(node, "major_radius", major));
    PS_PASS_ON(my_ReadDouble(node, "minor_radius", minor));
    PS_PASS_ON(ProcessEllipse(node, hasStart, start, startParameter, hasEnd, end, endParameter, major, minor,
                              result));
    return 1000;
}

long QxSpxParasolidProcessor::ProcessEllipse(QxParasolidData const& node, bool hasStart, point const& start,
                                             double startParameter, bool hasEnd, point const& end,
                                             double endParameter, double major, double minor,
                                             QxStdAutoPtr<QxSpxCurve>& result)
{
    QxCoordinateSystem system;
    PS_PASS_ON(GetSystemNormalConic(node, system));
    // MakeEllipse hands back a raw pointer, which result takes over only once the call has
    // succeeded.
    QxSpxCurve* made = nullptr;
    PS_PASS_ON(MakeEllipse(system, major, minor, hasStart, start, startParameter, hasEnd, end, endParameter, true,
                           made));
    result.reset(made);
    return 1000;
}
