// The plane/plane case of my_srf_srf_intersection, which stands in until the
// general surface/surface intersection of the fillet geometry is here.

#include "GkBrepSrfSrf.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkPlane.h"
#include "GkSurface.h"
#include "GkVertex.h"

#include <cmath>

namespace {

long const kPlaneType = 15011; // GkPlane::GetType

const GkPlane* my_as_plane(const GkSurface* surface)
{
    // Null gives null, and the kind test comes before the static_cast, so a surface of another
    // kind also comes out as null and never as a wrongly typed pointer.
    return surface && surface->IsKindOf(kPlaneType) ? static_cast<const GkPlane*>(surface) : nullptr;
}

// Unit normal and the signed offset h of the plane n . x = h.
long my_plane_equation(const GkPlane& plane, GkVector3d& normal, double& offset)
{
    GkVector2d const origin(0.0, 0.0);
    GkVector3d point;
    long status = plane.EvaluatePointFast(origin, point);
    if (status == 1000)
        status = plane.EvaluateNormal(origin, 0, 0, normal);
    if (status != 1000)
        return status;
    double const length = normal.Length();
    // Written as a negated greater-than so that a NaN length fails as well; a zero normal would
    // otherwise be divided by in the next step.
    if (!(length > 0.0) || !std::isfinite(length))
        return 1001;
    normal = normal / length;
    offset = normal.Dot(point);
    return 1000;
}

} // namespace

// Intersects the two planes, projects start and end onto the common line and builds that segment
// three times: in space and in the uv plane of each surface. On 1000 the caller holds three
// curves; on any other status all three outputs are null.
long my_srf_srf_intersection(const GkContext& context, GkVertex* start, GkVertex* end, GkVector3d* startDirection,
                             GkSurface* first, GkSurface* second, double tolerance, double angleTolerance,
                             GkBSplineCurve*& curve, GkBSplineCurve*& uvOnFirst, GkBSplineCurve*& uvOnSecond,
                             int /*unused*/)
{
    curve = nullptr;
    uvOnFirst = nullptr;
    uvOnSecond = nullptr;
    const GkPlane* p1 = my_as_plane(first);
    const GkPlane* p2 = my_as_plane(second);
    if (!start || !end || !p1 || !p2)
        return 1001;
    GkVector3d n1, n2;
    double h1 = 0.0, h2 = 0.0;
    if (my_plane_equation(*p1, n1, h1) != 1000 || my_plane_equation(*p2, n2, h2) != 1000)
        return 1001;
    GkVector3d const line = n1 * n2; // cross product
    double const det = line.Dot(line); // |n1|^2 |n2|^2 - (n1 . n2)^2 with unit normals
    // With unit normals det is the squared sine of the angle between the planes, so the limit of
    // 1e-20 refuses angles below about 1e-10 radians.
    if (!(det > 1e-20))
        return 1001; // parallel or coincident planes: no single line
    double const c = n1.Dot(n2);
    // The point of the line nearest the origin, solved from n1 . x = h1 and n2 . x = h2. For x = 2
    // and y = 3, c is 0 and det is 1, which gives (2, 3, 0).
    GkVector3d const base = ((h1 - h2 * c) / det) * n1 + ((h2 - h1 * c) / det) * n2;
    GkVector3d const unit = line / std::sqrt(det);
    GkVector3d const a = base + ((start->GetPoint() - base).Dot(unit) * unit);
    GkVector3d const b = base + ((end->GetPoint() - base).Dot(unit) * unit);
    GkVector3d const chord = b - a;
    double const length = chord.Length();
    if (!(length > tolerance) || !std::isfinite(length))
        return 1001;
    if (startDirection) {
        double const dirLength = startDirection->Length();
        if (!(dirLength > 0.0))
            return 1001;
        double cosine = startDirection->Dot(chord) / (dirLength * length);
        // Rounding can leave the cosine just outside [-1, 1], where acos returns NaN; the
        // comparison below would then be false and let any direction pass.
        cosine = cosine > 1.0 ? 1.0 : (cosine < -1.0 ? -1.0 : cosine);
        if (std::acos(cosine) > angleTolerance)
            return 1001;
    }
    GkVector2d uv1a, uv1b, uv2a, uv2b;
    if (p1->ProjectPointToUVDomain(a, uv1a) != 1000 || p1->ProjectPointToUVDomain(b, uv1b) != 1000 ||
        p2->ProjectPointToUVDomain(a, uv2a) != 1000 || p2->ProjectPointToUVDomain(b, uv2b) != 1000)
        return 1001;
    long status = GkBSplineCurve::CreateLineSegment(context, 3, a, b, curve, 0);
    if (status == 1000)
        status = GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(uv1a.x, uv1a.y, 0.0),
                                                   GkVector3d(uv1b.x, uv1b.y, 0.0), uvOnFirst, 0);
    if (status == 1000)
        status = GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(uv2a.x, uv2a.y, 0.0),
                                                   GkVector3d(uv2b.x, uv2b.y, 0.0), uvOnSecond, 0);
    // A partial set is never handed out: one failed segment deletes the others, and deleting a
    // null pointer does nothing.
    if (status != 1000 || !curve || !uvOnFirst || !uvOnSecond) {
        delete curve;
        delete uvOnFirst;
        delete uvOnSecond;
        curve = uvOnFirst = uvOnSecond = nullptr;
        return status != 1000 ? status : 1001;
    }
    return 1000;
}
