// Questions about one directed edge or one vertex of a polygon B-rep:
// lengths, corners, segment intersections, coincidence and the rings around
// a vertex. Their thresholds and marker values are shared by every polygon
// operation.

#include "GkPoly.h"
#include "GkPolyInternal.h"

#include "GkContext.h"
#include "gkgu_tsect.h"
#include "gkgu_tsectInternal.h"
#include "gkos_error.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

// std::fmax of two ordered values in place, as the library answers them
// (the first when greater, else the second); a NaN is left to the library.
inline double my_fmax(double a, double b)
{
    if (!std::isunordered(a, b))
        return a > b ? a : b;
    return std::fmax(a, b);
}

// Calls f on each outgoing edge of a vertex, ring order from its first edge.
template <class F> void my_for_each_outgoing(const GkPolyVertex* vertex, F f)
{
    GkPolyEdge* first = vertex->GetFirstPolyEdge();
    GkPolyEdge* e = first;
    while (e) {
        if (!f(e))
            return;
        e = e->GetNextEdgeAtV();
        if (e == first)
            return;
    }
}

// A match that would bring a vertex onto another one it shares an edge with
// folds that edge to nothing; with vertex tolerances as long as the edges,
// two sides of one triangle would otherwise match and flatten it.
bool my_match_folds(GkPolyVertex* a, GkPolyVertex* onto)
{
    GkPolyEdge* between = nullptr;
    return a != onto && a->FindPolyEdgeBetween(onto, between) == 1000 && between;
}

// The two legs of the corner at an edge: along the edge, and back along its
// predecessor.
int my_corner_legs(const GkPolyEdge* edge, GkVector3d& along, GkVector3d& back)
{
    GkPolyEdge* previous = edge->GetCWPolyEdge();
    if (!previous)
        return 0;
    along = edge->GetEndPoint() - edge->GetStartPoint();
    back = previous->GetStartPoint() - previous->GetEndPoint();
    return 1;
}

// The signed angle CCWAngleBetween measures from a to b about the normal
// (0, 0, 1), which every corner of a parameter-space polygon is asked about:
// its two cross products leave of a finite vector its first two coordinates
// (the third a zero of either sign, and the signs of zeros change no later
// sum, quotient, arc cosine or sign test), so the same angle comes from those
// directly. False, with the angle untouched, for any other normal, for legs
// not wholly finite and where the angle measure would refuse: the general
// measure then answers and reports as before.
// Given clockwise, a turn clockwise from a to b (whose angle is then negative,
// or a zero) is only told there, its angle left unmeasured.
// AboutZ: the caller knows the normal to be (0, 0, 1).
template <bool AboutZ>
bool my_ccw_angle_about_z(const GkVector3d& normal, const GkVector3d& a, const GkVector3d& b, double& angle,
                          bool* clockwise = nullptr)
{
    if (!(AboutZ || (normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0)))
        return false;
    // x - x is a zero for a finite x and not a number otherwise: the sum is
    // a zero exactly when all six coordinates are finite.
    if (!((a.x - a.x) + (a.y - a.y) + (a.z - a.z) + (b.x - b.x) + (b.y - b.y) + (b.z - b.z) == 0.0))
        return false;
    // The squared lengths and the dot product of the legs' parts across
    // the normal; the third coordinates' zero terms change no sum but a
    // zero's sign.
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y;
    if (a2 < 1e-24 || b2 < 1e-24) {
        angle = 0.0;
        return true;
    }
    // GkVector3d::AngleBetween, less its refusal; the squares are positive
    // (the guarded root compiles to the instruction, the plain one to a call
    // into the library).
    const double la = gkos_Sqrt(a2), lb = gkos_Sqrt(b2);
    if (la < 1e-12 || lb < 1e-12)
        return false;
    double c = (a.x * b.x + a.y * b.y) / (la * lb);
    if (c > 0.99999999999999)
        c = 1.0;
    if (c < -0.99999999999999)
        c = -1.0;
    const bool turnsClockwise = a.x * b.y - a.y * b.x < 0.0;
    if (turnsClockwise && clockwise) {
        *clockwise = true;
        return true;
    }
    double w = gkos_ArcCosine(c);
    if (turnsClockwise)
        w = -w;
    angle = w;
    return true;
}

// The ends of an edge off its loop, as IsConvexCorner reads them.
struct my_off_loop : GkPolyEdge {
    static GkVector3d EndPoint(const GkPolyEdge* edge)
    {
        return (edge->*(&my_off_loop::GetEndPointOffLoop))();
    }
    static GkPolyVertex* EndVertex(const GkPolyEdge* edge)
    {
        return (edge->*(&my_off_loop::GetEndVertexOffLoop))();
    }
};

// The cosines of the whole degrees 0 to 180, and for each of kDegreeHints
// equal steps of the cosine from -1 to 1 a degree near those it holds.
const int kDegreeHints = 512;
struct my_DegreeCosines {
    double c[181];
    unsigned char hint[kDegreeHints];
};

// The degree k of 0 to 179 with cos(k + 1) < c <= cos(k), for c above
// cos(180) and at most 1, walked from any degree: the cosines fall along
// the table.
int my_degree_of_cosine(const double* cosines, double c, int k)
{
    while (k > 0 && cosines[k] < c)
        --k;
    while (k < 179 && cosines[k + 1] >= c)
        ++k;
    return k;
}

// The step of the cosine c for the hints: which one is taken only decides
// where the walk starts.
int my_hint_step(double c)
{
    const double t = (c + 1.0) * (0.5 * kDegreeHints);
    return t > 0.0 ? (t < kDegreeHints - 1 ? (int)t : kDegreeHints - 1) : 0;
}

// Inline on every reading that walks the table: only its first use builds it.
inline __attribute__((always_inline)) const my_DegreeCosines& my_whole_degree_cosines()
{
    static const struct Table : my_DegreeCosines {
        Table()
        {
            for (int k = 0; k <= 180; ++k)
                c[k] = std::cos(k * (M_PI / 180.0));
            for (int j = 0; j < kDegreeHints; ++j) {
                const double top = -1.0 + 2.0 * (j + 1) / kDegreeHints;
                hint[j] = (unsigned char)my_degree_of_cosine(c, top < 1.0 ? top : 1.0, 179);
            }
        }
    } table;
    return table;
}

// Whether two numbers are both zeros, of either sign: all their bits but the
// signs are clear (a NaN or any other number has some set).
inline bool my_both_zero(double a, double b)
{
    uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return ((x | y) << 1) == 0;
}

// What the ear cutter reads of the angle of a corner of a parameter-space
// polygon, from the cosine of its unnormalised legs rather than the arc
// cosine of unit ones: whether it is convex (below 179.9999 degrees) and, if
// so, its whole degrees (angle becomes the middle of that degree); a refused
// corner reads 360. False, nothing set, unless the legs lie across the
// normal (0, 0, 1) with squared lengths between 1e-20 and 1e100 and the
// cosine lands more than 1e-9 from the cosine of every whole degree, of
// 179.9999 degrees and of 1: the measure then decides. Both cosines are
// within 1e-14 of the true one there (a few roundings of terms no larger than
// the legs' lengths), and an angle moves at least as far as its cosine, so
// the measure's angle lies in the same degree, on the same side of 179.9999,
// short of the arc cosine's clamp and of its zero test, and its sign of turn
// (whose cross product is then at least 1e-6 of the legs' lengths) agrees.
// The legs come as their coordinates (along a, back b); AboutZ: normal is
// not read (it may be null).
template <bool AboutZ>
bool my_corner_reading(const GkVector3d* normal, double ax, double ay, double az, double bx, double by, double bz,
                       double& angle, int& convex)
{
    struct Leg {
        double x, y;
    };
    const Leg along{ax, ay}, back{bx, by};
    if (!(AboutZ || (normal->x == 0.0 && normal->y == 0.0 && normal->z == 1.0)) || !my_both_zero(az, bz))
        return false;
    const double a2 = along.x * along.x + along.y * along.y, b2 = back.x * back.x + back.y * back.y;
    if (!(a2 >= 1e-20 && a2 <= 1e100 && b2 >= 1e-20 && b2 <= 1e100))
        return false;
    // Legs along the two axes unitize exactly (the root of a rounded square
    // is the number squared), so the measure turns them by exactly the arc
    // cosine of a zero: the same angle, made the same way.
    if (my_both_zero(along.y, back.x) || my_both_zero(along.x, back.y)) {
        if (along.x * back.y - along.y * back.x < 0.0) {
            angle = 360.0;
            convex = 0;
            return true;
        }
        static const double kSquare = gkos_ArcCosine(0.0) * 180.0 / M_PI;
        angle = kSquare;
        convex = 1;
        return true;
    }
    // Legs opposite along one axis (a straight corner of a side in
    // parameter space) unitize exactly to opposite axis vectors, whose
    // measure is the arc cosine of -1 turned neither way: the same angle,
    // made the same way, and refused as 180 degrees are.
    if ((my_both_zero(along.y, back.y) && (along.x < 0.0) != (back.x < 0.0)) ||
        (my_both_zero(along.x, back.x) && (along.y < 0.0) != (back.y < 0.0))) {
        static const double kStraight = gkos_ArcCosine(-1.0) * 180.0 / M_PI;
        angle = kStraight;
        convex = kStraight < 179.9999 ? 1 : 0;
        return true;
    }
    const double margin = 1e-9;
    const double c = (along.x * back.x + along.y * back.y) / gkos_Sqrt(a2 * b2);
    // cos(179.9999 degrees).
    static const double kLastConvex = std::cos(179.9999 * (M_PI / 180.0));
    if (!(c < 1.0 - margin) || std::fabs(c - kLastConvex) <= margin)
        return false;
    if (c < kLastConvex || along.x * back.y - along.y * back.x < 0.0) {
        angle = 360.0;
        convex = 0;
        return true;
    }
    const my_DegreeCosines& table = my_whole_degree_cosines();
    const double* cosines = table.c;
    // The degree k with cos(k + 1) < c <= cos(k) (c is below 1 and above
    // cos(180)), walked from the hint of c's step, one or two degrees
    // from it but where the degrees crowd the steps near 0 and 180.
    const int lo = my_degree_of_cosine(cosines, c, table.hint[my_hint_step(c)]);
    if (!(cosines[lo] - c > margin && c - cosines[lo + 1] > margin))
        return false;
    angle = lo + 0.5;
    convex = 1;
    return true;
}

// The measure of a corner my_is_convex_corner makes of its legs (along a,
// back b) when no reading decides it. Out of line, the legs passed as their
// coordinates: the readings that decide most corners then keep them in
// registers. AboutZ: the normal (0, 0, 1) is made here, normal not read.
template <bool AboutZ>
__attribute__((noinline)) int my_measure_corner(const GkVector3d* normal, double ax, double ay, double az, double bx,
                                                double by, double bz, double& angle, bool reflexAngle)
{
    static const GkVector3d z(0.0, 0.0, 1.0);
    const GkVector3d& n = AboutZ ? z : *normal;
    GkVector3d along(ax, ay, az), back(bx, by, bz);
    if (along.LengthSquared() < 1e-24 || back.LengthSquared() < 1e-24 || along.Unitize() != 1000 ||
        back.Unitize() != 1000) {
        angle = 390.0;
        return 0;
    }
    double w = 0.0;
    bool clockwise = false;
    if (!my_ccw_angle_about_z<AboutZ>(n, along, back, w, reflexAngle ? nullptr : &clockwise) &&
        n.CCWAngleBetween(along, back, w) != 1000) {
        angle = 390.0;
        return 0;
    }
    // A clockwise turn is refused below whatever it measures (a zero one as
    // a corner folded straight back).
    if (clockwise) {
        angle = 360.0;
        return 0;
    }
    if (std::fabs(w) < 1e-12) {
        angle = 360.0;
        return 0;
    }
    if (w < 0.0)
        w += 2.0 * M_PI;
    angle = w * 180.0 / M_PI;
    return angle < 179.9999 ? 1 : 0;
}

// IsConvexCorner, the angle of a corner it refuses as turning clockwise
// (from 180 to 360 degrees) left unmeasured when the caller reads none.
// Given reading, a corner of a parameter-space polygon may be read (see
// my_corner_reading) instead of measured. AboutZ: the caller knows the
// normal to be (0, 0, 1), and normal is not read (it may be null).
template <bool AboutZ = false>
int my_is_convex_corner(const GkPolyEdge* edge, const GkVector3d* normal, double& angle, double& span,
                        bool reflexAngle, bool reading = false)
{
    angle = 390.0;
    span = 0.0;
    // The legs as my_corner_legs takes them, each neighbour looked up once:
    // a lookup reads the link's type.
    GkPolyEdge* const previous = edge->GetCWPolyEdge();
    if (!previous)
        return 0;
    GkPolyEdge* const next = edge->GetCCWPolyEdge();
    GkPolyVertex* const following = next ? next->GetStartVertex() : nullptr;
    // The predecessor linked to the edge ends where the edge starts, when
    // it has a start: GetEndPoint would read that start through the link.
    // The legs are made coordinate by coordinate, as their vectors would be.
    GkPolyVertex* const start = edge->GetStartVertex();
    const GkVector3d from = start ? start->GetPoint() : GkVector3d(0.0, 0.0, 0.0);
    const GkVector3d to = following ? following->GetPoint() : my_off_loop::EndPoint(edge);
    const double ax = to.x - from.x, ay = to.y - from.y, az = to.z - from.z;
    const GkVector3d tail = previous->GetStartPoint();
    const GkVector3d head = start && previous->GetNext() == edge ? from : previous->GetEndPoint();
    const double bx = tail.x - head.x, by = tail.y - head.y, bz = tail.z - head.z;
    span = GkVector3d(ax - bx, ay - by, az - bz).Length();
    if ((next ? following : my_off_loop::EndVertex(edge)) == previous->GetStartVertex()) {
        angle = 360.0;
        return 0;
    }
    if (reading) {
        int convex = 0;
        if (my_corner_reading<AboutZ>(normal, ax, ay, az, bx, by, bz, angle, convex))
            return convex;
    }
    return my_measure_corner<AboutZ>(normal, ax, ay, az, bx, by, bz, angle, reflexAngle);
}

} // namespace

// The largest distance of a vertex from the planes of some faces; the merging
// of coincident vertices asks it.
double my_get_max_distance_to_faces(GkPolyVertex* vertex, GkTA<GkPolyFace*> faces)
{
    double largest = 0.0;
    for (unsigned long i = 0; vertex && i < faces.GetSize(); ++i)
        largest = std::fmax(largest, vertex->GetFaceDeviation(faces[i]));
    return largest;
}

// ---- GkPolyEdge ------------------------------------------------------------------

double GkPolyEdge::Length() const
{
    return (GetEndPoint() - GetStartPoint()).Length();
}

long GkPolyEdge::EvaluatePoint(double t, GkVector3d& point) const
{
    if (!(t >= 0.0 && t <= 1.0)) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    const GkVector3d start = GetStartPoint();
    point = start + t * (GetEndPoint() - start);
    return 1000;
}

long GkPolyEdge::DropPoint(const GkVector3d& point, double& t, double& distance) const
{
    const GkVector3d start = GetStartPoint(), end = GetEndPoint();
    const GkVector3d chord = end - start;
    const double squared = chord.LengthSquared();
    if (squared <= 0.0) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    if (squared < 1e-24) {
        // Too short for gkgu_SegmentPointDistance, which reports it.
        long status = gkgu_SegmentPointDistance(start, end, point, distance, t);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        return 1000;
    }
    // The steps of gkgu_SegmentPointDistance on a chord it accepts, in place.
    double s = (point - start).Dot(chord) / squared;
    if (s < 0.0)
        s = 0.0;
    if (s > 1.0)
        s = 1.0;
    t = s;
    distance = ((start + s * chord) - point).Length();
    return 1000;
}

long GkPolyEdge::GetLine(GkVector3d& origin, GkVector3d& direction) const
{
    origin = GetStartPoint();
    direction = GetEndPoint() - origin;
    return 1000;
}

int GkPolyEdge::IsConvexCorner(const GkVector3d& normal, double& angle, double& span) const
{
    return my_is_convex_corner(this, &normal, angle, span, true);
}

int gkpoly_IsConvexCornerOnly(const GkPolyEdge* edge, const GkVector3d& normal, double& angle, double& span)
{
    return my_is_convex_corner(edge, &normal, angle, span, false);
}

int gkpoly_ReadCorner(const GkPolyEdge* edge, const GkVector3d& normal, double& angle, double& span)
{
    return my_is_convex_corner(edge, &normal, angle, span, false, true);
}

int gkpoly_ReadCornerAboutZ(const GkPolyEdge* edge, double& angle, double& span)
{
    return my_is_convex_corner<true>(edge, nullptr, angle, span, false, true);
}

int GkPolyEdge::IsConcaveCorner(const GkVector3d& normal) const
{
    GkVector3d along, back;
    if (!my_corner_legs(this, along, back))
        return 0;
    double w = 0.0;
    long status = normal.CCWAngleBetween(along, back, w);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return 0;
    }
    if (w < 0.0)
        w += 2.0 * M_PI;
    return w > 3.1415936535897933 ? 1 : 0;
}

int GkPolyEdge::IsLocalMinimaOrMaxima() const
{
    GkVector3d d1, d0;
    if (!my_corner_legs(this, d1, d0))
        return 0;
    const GkVector3d corner = GetStartPoint();
    const double eps = 1e-12 * (1.0 + corner.GetMaxDimension());
    return d1.x * d0.x < -eps || d1.y * d0.y < -eps || d1.z * d0.z < -eps ? 1 : 0;
}

long GkPolyEdge::IntersectSegment(const GkVector3d& a, const GkVector3d& b, double tolerance, unsigned long& count,
                                  double* edgeParameters, double* segmentParameters, double* distances) const
{
    count = 0;
    const GkVector3d start = GetStartPoint(), end = GetEndPoint();
    // The chords and their squared lengths, made once: the length tests
    // and the drops below read the same values (the intersection only
    // writes its own count and points).
    const GkVector3d E = end - start, S = b - a;
    const double ee = E.LengthSquared(), ss = S.LengthSquared();
    if (ss <= 1e-24 || ee <= 1e-24)
        return 1000;
    unsigned long found = 0;
    GkVector3d points[2];
    long status =
        gkgu_tsect_internal::gkgu_SegmentSegmentIntersectChords(start, end, a, b, E, S, ee, ss, tolerance, found, points);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    // Each point dropped onto both segments with the steps of
    // gkgu_SegmentPointDistance, in place: the chords and their squared
    // lengths are the same for every point, and neither vanishes (tested
    // above), so that routine would answer 1000 every time.
    auto drop = [](const GkVector3d& from, const GkVector3d& chord, double squared, const GkVector3d& point,
                   double& distance) {
        double t = (point - from).Dot(chord) / squared;
        if (t < 0.0)
            t = 0.0;
        if (t > 1.0)
            t = 1.0;
        distance = ((from + t * chord) - point).Length();
        return t;
    };
    for (unsigned long i = 0; i < found && i < 2; ++i) {
        double de = 0.0, ds = 0.0;
        const double te = drop(start, E, ee, points[i], de);
        const double ts = drop(a, S, ss, points[i], ds);
        if (de > tolerance || ds > tolerance) {
            GK_POLY_REPORT(1001);
            return 1001;
        }
        edgeParameters[i] = te;
        segmentParameters[i] = ts;
        distances[i] = ((start + te * E) - (a + ts * S)).Length();
        count = i + 1;
    }
    return 1000;
}

long GkPolyEdge::ComputeAspectRatio(double& ratio, double* height) const
{
    GkPolyEdge* previous = GetCWPolyEdge();
    if (!previous) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    const GkVector3d A = GetStartPoint(), B = GetEndPoint(), C = previous->GetStartPoint();
    const double ab = (B - A).Length(), bc = (C - B).Length(), ca = (A - C).Length();
    GkVector3d p0 = C, p1 = A, p2 = B; // base p1-p2, opposite p0
    double base = ab;
    if (ab > bc && ca < ab) {
        // AB is the base
    } else if (bc > ca) {
        p0 = A, p1 = B, p2 = C, base = bc;
    } else {
        p0 = B, p1 = C, p2 = A, base = ca;
    }
    double h = 0.0, s = 0.0;
    long status = gkgu_SegmentPointDistance(p1, p2, p0, h, s);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    ratio = h / base;
    if (height)
        *height = h;
    return 1000;
}

GkVector3d GkPolyEdge::ComputeBinormal() const
{
    GkPolyFace* face = GetPolyFace();
    // A cached normal is read in place: GetNormal(0, 0) would answer it.
    const GkVector3d* cached = face ? face->GetCachedNormal() : nullptr;
    const GkVector3d normal = cached ? *cached : face ? face->GetNormal(0, 0) : GkVector3d(0.0, 0.0, 0.0);
    return normal * (GetEndPoint() - GetStartPoint());
}

int GkPolyEdge::IsCoincidentWith(double, GkPolyEdge* other, GkOrTy& orientation, double* distanceSquared) const
{
    if (!other) {
        GK_POLY_REPORT(1001);
        return 0;
    }
    GkPolyVertex* A0 = GetStartVertex();
    GkPolyVertex* A1 = GetEndVertex();
    GkPolyVertex* B0 = other->GetStartVertex();
    GkPolyVertex* B1 = other->GetEndVertex();
    if (!A0 || !A1 || !B0 || !B1) {
        GK_POLY_REPORT(1001);
        return 0;
    }
    const double s00 = (A0->GetPoint() - B0->GetPoint()).LengthSquared();
    const double s01 = (A0->GetPoint() - B1->GetPoint()).LengthSquared();
    const double s10 = (A1->GetPoint() - B0->GetPoint()).LengthSquared();
    const double s11 = (A1->GetPoint() - B1->GetPoint()).LengthSquared();
    auto snap = [](GkPolyVertex* moved, GkPolyVertex* onto, double gap) {
        if (gap <= 1e-24)
            return 1000L;
        moved->SetPoint(onto->GetPoint());
        long status = moved->UpdateMovedVertex(0, 0);
        if (status != 1000)
            GK_POLY_REPORT(status);
        return status;
    };
    if (s00 > s01) {
        const double t1 = my_fmax(A0->GetTolerance(), B1->GetTolerance());
        const double t2 = my_fmax(A1->GetTolerance(), B0->GetTolerance());
        if (!(s01 < t1 * t1 && s10 < t2 * t2))
            return 0;
        if (my_match_folds(A0, B1) || my_match_folds(A1, B0))
            return 0;
        if (snap(A0, B1, s01) != 1000 || snap(A1, B0, s10) != 1000)
            return 0;
        if (distanceSquared)
            *distanceSquared = my_fmax(s01, s10);
        orientation = 2;
        return 1;
    }
    const double t0 = A0->GetTolerance() + B0->GetTolerance();
    const double t1 = A1->GetTolerance() + B1->GetTolerance();
    if (!(s00 < t0 * t0 && s11 < t1 * t1))
        return 0;
    if (my_match_folds(A0, B0) || my_match_folds(A1, B1))
        return 0;
    if (snap(A0, B0, s00) != 1000 || snap(A1, B1, s11) != 1000)
        return 0;
    if (distanceSquared)
        *distanceSquared = my_fmax(s00, s11);
    orientation = 1;
    return 1;
}

int GkPolyEdge::IsStrut() const
{
    return IsManifold() && GetRadial() == GetCWPolyEdge() ? 1 : 0;
}

void GkPolyEdge::MakeLamina()
{
    if (m_pRadialNext == this)
        return;
    m_pRadialPrev->m_pRadialNext = m_pRadialNext;
    m_pRadialNext->m_pRadialPrev = m_pRadialPrev;
    m_pRadialNext = this;
    m_pRadialPrev = this;
}

void GkPolyEdge::GetAllRadials(GkTA<GkPolyEdge*>& edges) const
{
    edges.ReSet();
    GkPolyEdge* self = const_cast<GkPolyEdge*>(this);
    edges.Add(self);
    for (GkPolyEdge* e = GetRadial(); e && e != self; e = e->GetRadial())
        edges.Add(e);
}

// ---- GkPolyVertex ----------------------------------------------------------------

int GkPolyVertex::IsSingleVertexLoop() const
{
    return m_pFirstEdge && m_pFirstEdge->GetCCWPolyEdge() == m_pFirstEdge ? 1 : 0;
}

void GkPolyVertex::GetStartingPolyEdges(GkTA<GkPolyEdge*>& edges) const
{
    edges.ReSet();
    my_for_each_outgoing(this, [&edges](GkPolyEdge* e) {
        edges.Add(e);
        return true;
    });
}

void GkPolyVertex::GetPolyEdges(GkTA<GkPolyEdge*>& edges) const
{
    edges.ReSet();
    my_for_each_outgoing(this, [&edges](GkPolyEdge* e) {
        edges.Add(e);
        if (GkPolyEdge* previous = e->GetCWPolyEdge())
            edges.Add(previous);
        return true;
    });
}

void GkPolyVertex::GetPolyEdgesOfFace(const GkPolyFace* face, GkTA<GkPolyEdge*>& edges) const
{
    edges.ReSet();
    my_for_each_outgoing(this, [&edges, face](GkPolyEdge* e) {
        if (e->GetPolyFace() == face)
            edges.Add(e);
        return true;
    });
}

void GkPolyVertex::GetPolyFaces(GkTA<GkPolyFace*>& faces) const
{
    faces.ReSet();
    my_for_each_outgoing(this, [&faces](GkPolyEdge* e) {
        faces.Add(e->GetPolyFace());
        return true;
    });
}

int GkPolyVertex::IsLaminaVertex() const
{
    int lamina = 0;
    my_for_each_outgoing(this, [&lamina](GkPolyEdge* e) {
        GkPolyEdge* previous = e->GetCWPolyEdge();
        if (e->IsLamina() || (previous && previous->IsLamina()))
            lamina = 1;
        return !lamina;
    });
    return lamina;
}

int GkPolyVertex::IsTopologicalVertex() const
{
    GkPolyEdge* edgesBuffer[64];
    GkTA<GkPolyEdge*> edges(64, edgesBuffer, 0);
    edges.SetContext(GetContext());
    GetPolyEdges(edges);
    const unsigned long n = edges.GetSize();
    int qualifies = 0;
    if (n == 2) {
        qualifies = edges[0]->IsLamina() && edges[1]->IsLamina();
    } else if (n == 4) {
        qualifies = 1;
        for (unsigned long i = 0; i < n; ++i)
            qualifies = qualifies && edges[i]->IsManifold();
    }
    if (!qualifies)
        return 0;
    GkPolyEdge* e = m_pFirstEdge;
    GkPolyEdge* previous = e->GetCWPolyEdge();
    if (!previous)
        return 0;
    const GkVector3d a = previous->GetStartPoint(), b = e->GetEndPoint();
    if ((b - a).LengthSquared() < 1e-24)
        return 0;
    double distance = 0.0, s = 0.0;
    if (gkgu_SegmentPointDistance(a, b, m_sPoint, distance, s) != 1000)
        return 0;
    return distance < m_dTolerance ? 1 : 0;
}

long GkPolyVertex::FindPolyEdgeBetween(GkPolyVertex* other, GkPolyEdge*& edge) const
{
    edge = nullptr;
    if (!other)
        return 1000;
    my_for_each_outgoing(this, [&edge, other](GkPolyEdge* e) {
        if (e->GetCCWPolyEdge() && e->GetEndVertex() == other)
            edge = e;
        return !edge;
    });
    if (edge)
        return 1000;
    const GkPolyVertex* self = this;
    my_for_each_outgoing(other, [&edge, self](GkPolyEdge* e) {
        if (e->GetCCWPolyEdge() && e->GetEndVertex() == self)
            edge = e;
        return !edge;
    });
    return 1000;
}

long GkPolyVertex::FindPolyEdgeOrFaceBetween(GkPolyVertex* other, GkPolyEdge*& edge, GkPolyFace*& face) const
{
    edge = nullptr;
    face = nullptr;
    FindPolyEdgeBetween(other, edge);
    if (edge || !other)
        return 1000;
    const GkVector3d middle = 0.5 * (m_sPoint + other->GetPoint());
    long result = 1000;
    my_for_each_outgoing(this, [&](GkPolyEdge* e) {
        GkPolyFace* f = e->GetPolyFace();
        if (!f)
            return true;
        bool shared = false;
        my_for_each_outgoing(other, [&shared, f](GkPolyEdge* o) {
            shared = o->GetPolyFace() == f;
            return !shared;
        });
        if (!shared)
            return true;
        int inside = 0;
        long status = f->PointInPolygon(middle, inside, 1);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            result = status;
            return false;
        }
        if (inside)
            face = f;
        return !inside;
    });
    return result;
}

double GkPolyVertex::GetFaceDeviation(GkPolyFace* face)
{
    if (!face)
        return 0.0;
    return std::fabs((m_sPoint - face->GetPoint(0)).Dot(face->GetNormal(0, 0)));
}
