// Face geometry of the polygon model: normals with their cache, degeneracy,
// centre, boxes and spheres, point-in-loop tests, loop orientation and the
// mass-property contribution of a triangle.

#include "GkPoly.h"
#include "GkPolyInternal.h"
#include "GkPolyWalkInternal.h"

#include "GkContext.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cfloat>
#include <cmath>
#include <optional>
#include <typeinfo>
#include <vector>

#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)
#define GK_POLY_REPORT_TEXT(code, text) \
    gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, reinterpret_cast<unsigned short const*>(text))

// The mean of the start points of every loop edge; sectioning compares the
// two faces at an edge by it.
long my_get_face_mean_point(GkPolyFace* face, GkVector3d& point)
{
    point.Set(0.0, 0.0, 0.0);
    if (!face) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    GkPolyEdge* edgesBuffer[64];
    GkTA<GkPolyEdge*> edges(64, edgesBuffer, 0);
    edges.SetContext(face->GetContext());
    face->GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        point = point + edges[i]->GetStartPoint();
    if (edges.GetSize())
        point = point / (double)edges.GetSize();
    return 1000;
}

// The test of my_corners_on_one_line below for the three edges of a ring,
// each ending where the next one starts, given their start points in ring
// order: each edge's length, start and end are the values its own calls
// give, and the one corner tested is the one off the longest edge.
// Whether two points are the same at the scale of their coordinates: apart
// by no more than a few roundings of the larger. The vector comparison's
// 1e-12 of the coordinates is thousands of roundings: half a unit apart at
// 5e11, corners of a sound triangle counted as one point and the face as
// collapsed, and a boolean there kept what it should have cut away.
static int my_same_at_scale(const GkVector3d& a, const GkVector3d& b)
{
    const double scale = std::fmax(std::fmax(std::fmax(std::fabs(a.x), std::fabs(a.y)), std::fabs(a.z)),
                                   std::fmax(std::fmax(std::fabs(b.x), std::fabs(b.y)), std::fabs(b.z)));
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) <= 16.0 * DBL_EPSILON * scale;
}

static int my_triangle_on_one_line(const GkVector3d* corners)
{
    unsigned long longest = 3;
    double best = 1e-12;
    for (unsigned long i = 0; i < 3; ++i) {
        const double length = (corners[(i + 1) % 3] - corners[i]).Length();
        if (length > best) {
            best = length;
            longest = i;
        }
    }
    if (longest == 3)
        return 1;
    const GkVector3d origin = corners[longest];
    const GkVector3d end = corners[(longest + 1) % 3];
    const GkVector3d direction = end - origin;
    const GkVector3d point = corners[(longest + 2) % 3];
    if ((point - origin).Length() <= 1e-12 || (point - end).Length() <= 1e-12 || my_same_at_scale(point, origin) ||
        my_same_at_scale(point, end))
        return 1;
    double distance = 0.0;
    if (gkgu_LinePointDistance(origin, direction, point, distance) == 1000 &&
        distance > 1e-12 * std::fmax(1.0, best))
        return 0;
    return 1;
}

GkVector3d GkPolyFace::GetNormal(int recompute, int updateTolerances) const
{
    if (!recompute && m_dMaxDeviation > -1e20) {
        if (updateTolerances)
            GK_POLY_REPORT_TEXT(1023, "Invalid usage of GkPolyFace::GetNormal");
        return m_sNormal;
    }
    // A lone loop of three edges is a triangle: its normal is read off the
    // ring directly, as the list below would give it (the same edges, in the
    // same order, with the same arithmetic). Every triangle a tessellation
    // puts out is asked for its normal once, when its sides are glued.
    GkPolyLoop* const only = GetSize() == 1 ? GetOuterLoop() : nullptr;
    GkTopology* const t0 = only && only->GetSize() == 3 ? only->GetList() : nullptr;
    GkTopology* const t1 = t0 ? t0->GetNext() : nullptr;
    GkTopology* const t2 = t1 && t1 != t0 ? t1->GetNext() : nullptr;
    const bool triangle = t2 && t2 != t0 && t2 != t1 && t2->GetNext() == t0;
    const bool edges3 = triangle && gkpoly_IsKind<GkPolyEdge>(t0, GK_TYPE_POLY_EDGE) &&
                        gkpoly_IsKind<GkPolyEdge>(t1, GK_TYPE_POLY_EDGE) &&
                        gkpoly_IsKind<GkPolyEdge>(t2, GK_TYPE_POLY_EDGE);
    // The corners, each read once: an edge of the ring ends where the next
    // one starts, when that one has a start.
    GkVector3d corners[3];
    if (edges3) {
        corners[0] = static_cast<GkPolyEdge*>(t0)->GetStartPoint();
        corners[1] = static_cast<GkPolyEdge*>(t1)->GetStartPoint();
        corners[2] = static_cast<GkPolyEdge*>(t2)->GetStartPoint();
    }
    // A difference turns every face it moves and asks each for its normal
    // afresh. A plain triangle whose corners all have a vertex is tested for
    // collapse on the corners just read: IsDegenerate's walk of the face lists
    // exactly this ring, each edge ending where the next one starts. Any
    // other face is tested by IsDegenerate as ever.
    const bool onCorners = recompute && edges3 && typeid(*this) == typeid(GkPolyFace) &&
                       static_cast<GkPolyEdge*>(t0)->GetStartVertex() &&
                       static_cast<GkPolyEdge*>(t1)->GetStartVertex() &&
                       static_cast<GkPolyEdge*>(t2)->GetStartVertex();
    int degenerate;
    if (onCorners) {
        degenerate = my_triangle_on_one_line(corners);
        if (degenerate) {
            m_sNormal.Set(1.0, 1.0, 1.0);
            m_dMaxDeviation = 0.0;
        }
    } else {
        degenerate = IsDegenerate(recompute);
    }
    if (degenerate) {
        GK_POLY_REPORT_TEXT(1024, "Face Collapse - zero area face");
        return m_sNormal;
    }
    if (edges3) {
        // The centre as GetPoint(1) sums it round the loop from its head.
        const GkVector3d sum = GkVector3d(0.0, 0.0, 0.0) + corners[0] + corners[1] + corners[2];
        m_sCentre = sum / 3.0;
    } else {
        GetPoint(1);
    }
    const GkVector3d centre = m_sCentre;
    if (triangle) {
        GkPolyEdge* const e0 = static_cast<GkPolyEdge*>(t0);
        GkPolyEdge* const e1 = static_cast<GkPolyEdge*>(t1);
        const GkVector3d a = edges3 ? corners[0] : e0->GetStartPoint();
        GkVector3d u = (edges3 && e1->GetStartVertex() ? corners[1] : e0->GetEndPoint()) - a;
        GkVector3d w =
            (edges3 && static_cast<GkPolyEdge*>(t2)->GetStartVertex() ? corners[2] : e1->GetEndPoint()) - a;
        long status;
        if ((status = u.Unitize()) != 1000)
            GK_POLY_REPORT(status);
        if ((status = w.Unitize()) != 1000)
            GK_POLY_REPORT(status);
        GkVector3d normal = u * w;
        if ((status = normal.Unitize()) != 1000)
            GK_POLY_REPORT(status);
        if (updateTolerances) {
            GkPolyBrep* brep = GetPolyBrep();
            const double brepTolerance = brep ? brep->GetTolerance() : m_dTolerance;
            e0->SetTolerance(brepTolerance);
            e1->SetTolerance(brepTolerance);
            static_cast<GkPolyEdge*>(t2)->SetTolerance(brepTolerance);
        }
        m_sNormal = normal;
        m_dMaxDeviation = 0.0;
        return normal;
    }
    GkPolyBrep* brep = GetPolyBrep();
    const double brepTolerance = brep ? brep->GetTolerance() : m_dTolerance;
    GkPolyEdge* edgesBuffer[64];
    GkTA<GkPolyEdge*> edges(64, edgesBuffer, 0);
    edges.SetContext(GetContext());
    GetPolyEdges(edges);
    const unsigned long n = edges.GetSize();
    GkVector3d normal(0.0, 0.0, 0.0);
    double maxDeviation = 0.0;
    if (n == 3) {
        const GkVector3d a = edges[0]->GetStartPoint();
        GkVector3d u = edges[0]->GetEndPoint() - a;
        GkVector3d w = edges[1]->GetEndPoint() - a;
        long status;
        if ((status = u.Unitize()) != 1000)
            GK_POLY_REPORT(status);
        if ((status = w.Unitize()) != 1000)
            GK_POLY_REPORT(status);
        normal = u * w;
        if ((status = normal.Unitize()) != 1000)
            GK_POLY_REPORT(status);
        if (updateTolerances)
            for (unsigned long i = 0; i < n; ++i)
                edges[i]->SetTolerance(brepTolerance);
    } else if (n > 3) {
        const unsigned long outer = GetOuterLoopEdgesCount();
        GkVector3d pointBuffer[256];
        GkTA<GkVector3d> points(256, pointBuffer, 0);
        points.SetContext(GetContext());
        GkVector3d first = edges[0]->GetStartPoint();
        GkVector3d pi = first;
        for (unsigned long i = 0; i < n; ++i) {
            const GkVector3d pj = i + 1 < n ? edges[i + 1]->GetStartPoint() : first;
            normal.x += (pi.y - pj.y) * (pi.z + pj.z);
            normal.y += (pi.z - pj.z) * (pi.x + pj.x);
            normal.z += (pi.x - pj.x) * (pi.y + pj.y);
            // The area only tells which way the loop turns; its fan is
            // spread from the first corner, not from the origin: far out, the
            // triangles from the origin are huge and nearly cancel, and their
            // rounding gave a sound face the wrong sign and so the wrong
            // side for its normal.
            if (i < outer)
                points.Add(pi - first);
            pi = pj;
        }
        double area = 0.0;
        if (normal.LengthSquared() < 1e-24 ||
            gkgu_PolygonArea(points.GetSize() ? &points[0] : nullptr, points.GetSize(), normal, area) != 1000) {
            GK_POLY_REPORT_TEXT(1023, "Problems found when computing face Normal");
        } else if (area < 0.0) {
            normal = -1.0 * normal;
        }
        long status = normal.Unitize();
        if (status != 1000) {
            GK_POLY_REPORT(status);
            normal.Set(0.0, 0.0, 0.0);
        }
        for (unsigned long i = 0; i < n; ++i) {
            const double deviation = std::fabs((edges[i]->GetEndPoint() - centre).Dot(normal));
            if (deviation > maxDeviation)
                maxDeviation = deviation;
        }
        if (updateTolerances) {
            for (unsigned long i = 0; i < n; ++i) {
                const double ds = std::fabs((edges[i]->GetStartPoint() - centre).Dot(normal));
                const double de = std::fabs((edges[i]->GetEndPoint() - centre).Dot(normal));
                const double tolerance = std::fmax(brepTolerance, 1.3 * std::fmax(ds, de));
                edges[i]->SetTolerance(tolerance);
                GkPolyVertex* end = edges[i]->GetEndVertex();
                if (end && end->GetTolerance() < tolerance)
                    end->SetTolerance(tolerance);
            }
        }
    }
    m_sNormal = normal;
    m_dMaxDeviation = maxDeviation;
    return normal;
}

// Whether the face's corners, its edges' starts in list order, lie on one
// line.
static int my_corners_on_one_line(GkPolyEdge* const* edges, unsigned long n)
{
    if (n <= 2)
        return 1;
    unsigned long longest = n;
    double best = 1e-12;
    for (unsigned long i = 0; i < n; ++i) {
        const double length = edges[i]->Length();
        if (length > best) {
            best = length;
            longest = i;
        }
    }
    if (longest == n)
        return 1;
    const GkVector3d origin = edges[longest]->GetStartPoint();
    const GkVector3d end = edges[longest]->GetEndPoint();
    const GkVector3d direction = end - origin;
    const unsigned long successor = (longest + 1) % n;
    for (unsigned long i = 0; i < n; ++i) {
        if (i == longest || i == successor)
            continue;
        const GkVector3d point = edges[i]->GetStartPoint();
        // A corner on an end of the longest edge lies on its line. Far from
        // the origin the foot of the line is rounded by much more than 1e-12,
        // which would hide a face folded onto a zero-length edge; and there a
        // corner counts as on an end when it is the same point at the scale
        // of its coordinates, since a gap far below their rounding leaves
        // the face no normal either.
        if ((point - origin).Length() <= 1e-12 || (point - end).Length() <= 1e-12 ||
            my_same_at_scale(point, origin) || my_same_at_scale(point, end))
            continue;
        // On a longest side above unit length the 1e-12 grows with it: a
        // corner nearer the line than that leaves every angle of the face a
        // sine below 1e-12, and the face no normal that can be made a unit
        // vector.
        double distance = 0.0;
        if (gkgu_LinePointDistance(origin, direction, point, distance) == 1000 &&
            distance > 1e-12 * std::fmax(1.0, best))
            return 0;
    }
    return 1;
}

int gkpoly_CornersOnOneLine(const GkPolyFace* face)
{
    // A plain face lists its edges by walking its loops' rings: the walk is
    // made here in place, for the few edges of nearly every face; each face
    // a difference turns is asked this again.
    if (typeid(*face) == typeid(GkPolyFace)) {
        GkPolyEdge* walked[64];
        unsigned long n = 0;
        gkpoly_WalkList(face, [&walked, &n](GkTopology* loop) {
            gkpoly_WalkList(static_cast<GkOwningTopology*>(loop), [&walked, &n](GkTopology* e) {
                if (n < 64)
                    walked[n] = static_cast<GkPolyEdge*>(e);
                ++n;
            });
        });
        if (n <= 64)
            return my_corners_on_one_line(walked, n);
    }
    GkPolyEdge* edgesBuffer[64];
    GkTA<GkPolyEdge*> edges(64, edgesBuffer, 0);
    edges.SetContext(face->GetContext());
    face->GetPolyEdges(edges);
    return my_corners_on_one_line(edges.GetSize() ? &edges[0] : nullptr, edges.GetSize());
}

int GkPolyFace::IsDegenerate(int recompute) const
{
    if (!recompute)
        return m_sNormal.LengthSquared() > 1.1 ? 1 : 0;
    const int degenerate = gkpoly_CornersOnOneLine(this);
    if (degenerate) {
        m_sNormal.Set(1.0, 1.0, 1.0);
        m_dMaxDeviation = 0.0;
    }
    return degenerate;
}

GkVector3d GkPolyFace::GetPoint(int recompute) const
{
    if (!recompute && m_sCentre.x < 1e20)
        return m_sCentre;
    GkPolyLoop* outer = GetOuterLoop();
    if (!outer)
        return m_sCentre;
    m_sCentre = gkpoly_RingCentre(outer->GetFirstPolyEdge(), outer->GetSize());
    return m_sCentre;
}

long GkPolyFace::ComputeSphereBound(int recompute, GkVector3d& centre, double& radius)
{
    if (!recompute && m_dSphereRadius > 0.0) {
        centre = m_sCentre;
        radius = m_dSphereRadius;
        return 1000;
    }
    GkPolyEdge* edgesBuffer[64];
    GkTA<GkPolyEdge*> edges(64, edgesBuffer, 0);
    edges.SetContext(GetContext());
    GetPolyEdges(edges);
    GkVector3d sum(0.0, 0.0, 0.0);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        sum = sum + edges[i]->GetStartPoint();
    const GkVector3d mean = edges.GetSize() ? sum / (double)edges.GetSize() : sum;
    double farthest = 0.0, tolerance = 0.0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        farthest = std::fmax(farthest, (edges[i]->GetStartPoint() - mean).Length());
        if (GkPolyVertex* v = edges[i]->GetStartVertex())
            tolerance = std::fmax(tolerance, v->GetTolerance());
    }
    m_sCentre = mean;
    m_dSphereRadius = farthest + tolerance;
    centre = m_sCentre;
    radius = m_dSphereRadius;
    return 1000;
}

long GkPolyFace::ClosestVertex(const GkVector3d& point, double maxDistance, GkPolyEdge*& edge) const
{
    edge = nullptr;
    const double limit = maxDistance < 1e10 ? maxDistance * maxDistance : 1e20;
    double best = limit;
    GkPolyEdge* edgesBuffer[64];
    GkTA<GkPolyEdge*> edges(64, edgesBuffer, 0);
    edges.SetContext(GetContext());
    GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        const double d = (edges[i]->GetStartPoint() - point).LengthSquared();
        if (d < best) {
            best = d;
            edge = edges[i];
        }
    }
    return 1000;
}

void GkPolyFace::GetFaceDetail(unsigned long& lamina, unsigned long& nonManifold, unsigned long& manifold) const
{
    lamina = nonManifold = manifold = 0;
    GkPolyEdge* edgesBuffer[64];
    GkTA<GkPolyEdge*> edges(64, edgesBuffer, 0);
    edges.SetContext(GetContext());
    GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (edges[i]->IsLamina())
            ++lamina;
        else if (edges[i]->IsManifold())
            ++manifold;
        else
            ++nonManifold;
    }
}

unsigned long GkPolyFace::GetOuterLoopEdgesCount() const
{
    GkPolyLoop* outer = GetOuterLoop();
    if (!outer) {
        GK_POLY_REPORT(1006);
        return 0;
    }
    return outer->GetSize();
}

int GkPolyFace::IsTriangle() const
{
    GkPolyLoop* outer = GetOuterLoop();
    return GetSize() == 1 && outer && outer->GetSize() == 3 ? 1 : 0;
}

void GkPolyFace::SetTolerance(double tolerance)
{
    if (tolerance < 1e-12)
        GK_POLY_REPORT(1001);
    m_dTolerance = tolerance;
}

long GkPolyFace::PointInLoopTest(GkPolyLoop* loop, const GkVector3d& point, int& inside, int useLoopPlane) const
{
    if (!loop) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    inside = 0;
    if (loop->GetSize() <= 2)
        return 1000;
    GkPolyEdge* edgesBuffer[64];
    GkTA<GkPolyEdge*> edges(64, edgesBuffer, 0);
    edges.SetContext(GetContext());
    loop->GetPolyEdges(edges);
    const unsigned long n = edges.GetSize();
    GkExtent3d loopBox;
    for (unsigned long i = 0; i < n; ++i)
        loopBox.AddPoint3d(edges[i]->GetStartPoint());
    GkExtent3d pointBox;
    pointBox.AddPoint3d(point);
    pointBox.ExpandAbsolute(10.0 * m_dTolerance);
    if (loopBox.AreDisjoint(pointBox))
        return 1000;

    // The test runs in a frame whose origin is the point: the loop's own plane,
    // or world coordinates projected along z.
    GkVector3d X(1.0, 0.0, 0.0), Y(0.0, 1.0, 0.0), Z(0.0, 0.0, 1.0);
    if (useLoopPlane) {
        const GkVector3d s = edges[0]->GetStartPoint();
        X = edges[0]->GetEndPoint() - s;
        long status = X.Unitize();
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        double best = -1.0;
        for (unsigned long i = 1; i < n; ++i) {
            const GkVector3d c = X * (edges[i]->GetEndPoint() - s);
            if (c.LengthSquared() >= best) {
                best = c.LengthSquared();
                Z = c;
            }
        }
        if ((status = Z.Unitize()) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        Y = Z * X;
        if ((status = Y.Unitize()) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    auto local = [&](const GkVector3d& p, double& x, double& y, double& z) {
        const GkVector3d d = p - point;
        if (useLoopPlane) {
            x = d.Dot(X);
            y = d.Dot(Y);
            z = d.Dot(Z);
        } else {
            x = d.x;
            y = d.y;
            z = 0.0;
        }
    };
    const double tolerance = m_dTolerance;
    int sum = 0;
    int previous = -1;
    for (unsigned long i = 0; i < n; ++i) {
        GkPolyEdge* e = edges[i];
        GkPolyEdge* radial = e->GetRadial();
        if (radial && radial->GetPolyLoop() == loop)
            continue; // a slit walked both ways
        double xs, ys, zs, xe, ye, ze;
        local(e->GetStartPoint(), xs, ys, zs);
        local(e->GetEndPoint(), xe, ye, ze);
        if (previous < 0)
            previous = gkpoly_Quadrant(xs, ys);
        if (xe * xe + ye * ye + ze * ze <= tolerance * tolerance) {
            inside = 1;
            return 1000;
        }
        const int q = gkpoly_Quadrant(xe, ye);
        sum += gkpoly_WindingStep(previous, q, xs, ys, xe, ye);
        previous = q;
    }
    inside = (sum == 4 || sum == -4) ? 1 : 0;
    return 1000;
}

long GkPolyFace::PointInPolygon(const GkVector3d& point, int& inside, int useLoopPlane) const
{
    inside = 0;
    GkTA<GkPolyLoop*> loops(0, nullptr, 0);
    loops.SetContext(GetContext());
    GetPolyLoops(loops);
    for (unsigned long i = 0; i < loops.GetSize(); ++i) {
        int in = 0;
        long status = PointInLoopTest(loops[i], point, in, useLoopPlane);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if ((i == 0 && !in) || (i > 0 && in)) {
            inside = 0;
            return 1000;
        }
    }
    inside = loops.GetSize() ? 1 : 0;
    return 1000;
}

long GkPolyLoop::ComputeLoopOrientation(const GkVector3d& normal, GkOrTy& orientation, double& area) const
{
    GkPolyEdge* edgesBuffer[64];
    GkTA<GkPolyEdge*> edges(64, edgesBuffer, 0);
    edges.SetContext(GetContext());
    GetPolyEdges(edges);
    long status = ComputeLoopEdgesOrientation(edges, normal, orientation, area);
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}

// std::fmax of two ordered values in place, as the library answers them
// (the first when greater, else the second); a NaN is left to the library.
static inline double my_fmax(double a, double b)
{
    if (!std::isunordered(a, b))
        return a > b ? a : b;
    return std::fmax(a, b);
}

long GkPolyLoop::ComputeLoopEdgesOrientation(GkTA<GkPolyEdge*>& edges, const GkVector3d& normal,
                                             GkOrTy& orientation, double& area)
{
    orientation = 0;
    area = 0.0;
    double largest = 0.0, perimeter = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        area = 0.0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            const GkVector3d s = edges[i]->GetStartPoint();
            const GkVector3d e = edges[i]->GetEndPoint();
            largest = my_fmax(largest, my_fmax(s.GetMaxDimension(), e.GetMaxDimension()));
            if ((e - s).LengthSquared() < 1e-24)
                continue;
            if (pass == 1)
                perimeter += (e - s).Length();
            // The projections gkgu_VectorProjectToPlane makes (it always
            // succeeds), in line.
            const GkVector3d sp = s - s.Dot(normal) * normal;
            const GkVector3d ep = e - e.Dot(normal) * normal;
            if (sp.LengthSquared() <= 1e-24)
                continue;
            GkVector3d unit = sp;
            long status;
            if ((status = unit.Unitize()) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            const double height = (unit * ep).Length();
            const double triangle = 0.5 * sp.Length() * height;
            area += (sp * ep).Dot(normal) >= 0.0 ? triangle : -triangle;
        }
        const double threshold = pass == 0 ? 1e-12 * (largest + 1.0) : 1e-12 * perimeter;
        if (area > threshold) {
            orientation = 1;
            return 1000;
        }
        if (area < -threshold) {
            orientation = 2;
            return 1000;
        }
    }
    orientation = 0;
    return 1000;
}

long GkPolyFace::ComputeTriProperties(GkVector3d& a, GkVector3d& b, GkVector3d& c, const GkVector3d& reference,
                                      double& area, double& volume, GkVector3d& firstMoment,
                                      GkVector3d* secondMoments, double thickness)
{
    a = a - reference;
    b = b - reference;
    c = c - reference;
    const double triangleArea = 0.5 * ((b - a) * (c - a)).Length();
    area += triangleArea;
    const int volumeMode = thickness <= 0.0;
    const double v = volumeMode ? gkgu_Determinant3Vectors(a, b, c) / 6.0 : triangleArea * thickness;
    volume += v;
    const GkVector3d sum = a + b + c;
    const GkVector3d centroid = volumeMode ? sum / 4.0 : sum / 3.0;
    firstMoment = firstMoment + v * (centroid + reference);
    if (secondMoments && volumeMode) {
        // The exact second moments of the tetrahedron (reference, a, b, c):
        // v/20 times the sum of its corners' outer products plus the outer
        // product of their sum; the reference corner adds nothing.
        const double w = v / 20.0;
        const GkVector3d* corners[3] = {&a, &b, &c};
        double xx = sum.x * sum.x, yy = sum.y * sum.y, zz = sum.z * sum.z;
        double xy = sum.x * sum.y, yz = sum.y * sum.z, zx = sum.z * sum.x;
        for (const GkVector3d* p : corners) {
            xx += p->x * p->x;
            yy += p->y * p->y;
            zz += p->z * p->z;
            xy += p->x * p->y;
            yz += p->y * p->z;
            zx += p->z * p->x;
        }
        secondMoments[0] = secondMoments[0] + GkVector3d(w * (yy + zz), w * (zz + xx), w * (xx + yy));
        secondMoments[1] = secondMoments[1] + GkVector3d(-w * xy, -w * yz, -w * zx);
    } else if (secondMoments) {
        const GkVector3d m = sum / 3.0;
        secondMoments[0] = secondMoments[0] + GkVector3d(v * (m.y * m.y + m.z * m.z), v * (m.z * m.z + m.x * m.x),
                                                         v * (m.x * m.x + m.y * m.y));
        secondMoments[1] = secondMoments[1] + GkVector3d(-v * m.x * m.y, -v * m.y * m.z, -v * m.z * m.x);
    }
    return 1000;
}

long GkPolyFace::ComputeProperties(const GkVector3d& reference, double& area, double& volume,
                                   GkVector3d& firstMoment, GkVector3d* secondMoments, double thickness) const
{
    area = 0.0;
    volume = 0.0;
    firstMoment.Set(0.0, 0.0, 0.0);
    if (secondMoments)
        for (int i = 0; i < 6; ++i)
            secondMoments[i].Set(0.0, 0.0, 0.0);
    if (!IsTriangle()) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    GkPolyEdge* e0 = GetOuterLoop()->GetFirstPolyEdge();
    GkPolyEdge* e1 = e0->GetCCWPolyEdge();
    GkPolyEdge* e2 = e1 ? e1->GetCCWPolyEdge() : nullptr;
    if (!e1 || !e2) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    GkVector3d a = e0->GetStartPoint(), b = e1->GetStartPoint(), c = e2->GetStartPoint();
    return ComputeTriProperties(a, b, c, reference, area, volume, firstMoment, secondMoments, thickness);
}

long GkPolyFace::ReverseOrientation()
{
    // A difference turns every face it moves. A plain face's list is the
    // walk of its loops' rings, made here in place into an array on the
    // stack, as are its edges' ends; a face of more edges than the array
    // holds, or of another class, has them listed into lists that grow.
    GkPolyEdge* walked[64];
    GkPolyVertex* walkedEnds[64];
    unsigned long n = 0;
    const bool plain = typeid(*this) == typeid(GkPolyFace);
    if (plain)
        n = gkpoly_WalkFaceEdges(this, walked);
    std::optional<GkTA<GkPolyEdge*>> edgeList;
    std::vector<GkPolyVertex*> endList;
    GkPolyEdge* const* edges = walked;
    GkPolyVertex** ends = walkedEnds;
    if (!plain || n > 64) {
        edgeList.emplace(0, nullptr, 0);
        edgeList->SetContext(GetContext());
        if (plain)
            gkpoly_WalkList(this, [&edgeList](GkTopology* loop) {
                gkpoly_WalkList(static_cast<GkOwningTopology*>(loop),
                                [&edgeList](GkTopology* e) { edgeList->Add(static_cast<GkPolyEdge*>(e)); });
            });
        else
            GetPolyEdges(*edgeList);
        n = edgeList->GetSize();
        edges = n ? edgeList->GetDataArray() : walked;
        endList.resize(n);
        ends = n ? endList.data() : walkedEnds;
    }
    if (n <= 2)
        return 1000;
    for (unsigned long i = 0; i < n; ++i) {
        if (!edges[i]->GetCCWPolyEdge()) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        ends[i] = edges[i]->GetEndVertex();
    }
    for (unsigned long i = 0; i < n; ++i) {
        GkPolyVertex* start = edges[i]->GetStartVertex();
        if (start)
            start->RemovePolyEdge(edges[i]);
    }
    for (unsigned long i = 0; i < n; ++i)
        if (ends[i])
            ends[i]->AddPolyEdge(edges[i]);
    // Swapping successor and predecessor of every edge: each loop keeps its
    // first edge and lists the others backwards.
    // A sound ring (one GetAllAs lists without a report) is turned in place:
    // moving each edge after the second, in ring order, to just behind the
    // head leaves the ring, its head and its count as taking all but the
    // head out and appending them backwards does. Turning a loop's ring
    // leaves the face's ring of loops as it was.
    auto reverseLoop = [this](GkPolyLoop* loop) {
        if (gkpoly_SoundRing(loop)) {
            GkTopology* const head = loop->GetList();
            GkTopology* const second = head ? head->GetNext() : nullptr;
            for (GkTopology* e = second ? second->GetNext() : nullptr; e && e != head;) {
                GkTopology* const next = e->GetNext();
                loop->Remove(e);
                loop->InsertAfter(e, head);
                e = next;
            }
            return;
        }
        // An unsound ring is listed, on the stack for a few edges.
        GkPolyEdge* loopEdgesBuffer[64];
        GkTA<GkPolyEdge*> loopEdges(64, loopEdgesBuffer, 0);
        loopEdges.SetContext(GetContext());
        loop->GetPolyEdges(loopEdges);
        const unsigned long m = loopEdges.GetSize();
        for (unsigned long i = 1; i < m; ++i)
            loop->Remove(loopEdges[i]);
        for (unsigned long i = m; i-- > 1;)
            loop->PostInsert(loopEdges[i]);
    };
    if (gkpoly_SoundRing(this)) {
        GkTopology* const head = GetList();
        GkTopology* l = head;
        if (l)
            do {
                reverseLoop(static_cast<GkPolyLoop*>(l));
                l = l->GetNext();
            } while (l != head);
    } else {
        GkPolyLoop* loopsBuffer[16];
        GkTA<GkPolyLoop*> loops(16, loopsBuffer, 0);
        loops.SetContext(GetContext());
        GetPolyLoops(loops);
        for (unsigned long l = 0; l < loops.GetSize(); ++l)
            reverseLoop(loops[l]);
    }
    GetNormal(1, 1);
    return 1000;
}
