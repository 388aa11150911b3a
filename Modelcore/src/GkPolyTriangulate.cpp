// Triangulation of polygon faces: ear cutting by the flattest fold, the quad
// ridge rule, split lines for non-planar faces, and the searches for vertices
// inside candidate ears.

#include "GkPoly.h"
#include "GkPolyInternal.h"

#include "GkContext.h"
#include "GkTree.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <queue>
#include <unordered_map>
#include <vector>

#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

// The counter-clockwise angle about the normal, taken into [0, 2 pi).
long my_ccw_angle(const GkVector3d& normal, const GkVector3d& from, const GkVector3d& to, double& angle)
{
    long status = normal.CCWAngleBetween(from, to, angle);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (angle < 0.0)
        angle += 2.0 * M_PI;
    return 1000;
}

long my_unit(GkVector3d v, GkVector3d& unit)
{
    long status = v.Unitize();
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    unit = v;
    return 1000;
}

// Whether a vertex on the wrong side of the line Ps-Pk rejects the pair: always
// in the strict test, in the lenient one only when it projects inside the segment.
long my_rejects(const GkVector3d& ps, const GkVector3d& pk, const GkVector3d& pv, int lenient, int& reject)
{
    reject = 1;
    if (!lenient)
        return 1000;
    double distance = 0.0, t = 0.0;
    long status = gkgu_SegmentPointDistance(ps, pk, pv, distance, t);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    reject = t > 0.0 && t < 1.0;
    return 1000;
}

} // namespace

long GkPolyFace::FindSplitLine(GkTA<GkPolyEdge*>& edges, GkVector3d& normal, double* minRatio, int* lenient,
                               int& found, unsigned long& first, unsigned long& second)
{
    found = 0;
    const unsigned long n = edges.GetSize();
    if (n <= 3)
        return 1000;
    const int soft = lenient && *lenient;
    GkVector3d buffer[64];
    GkTA<GkVector3d> points(64, buffer, 0);
    points.SetContext(edges.GetContext());
    for (unsigned long i = 0; i < n; ++i)
        points.Add(edges[i]->GetStartPoint());
    const double tiny = 1e-12;
    double best = -1.0;
    long status;
    for (unsigned long s = 0; s + 2 < n; ++s) {
        const GkVector3d& ps = points[s];
        for (unsigned long k = s + 2; k < n; ++k) {
            if ((k + 1) % n == s)
                continue;
            const GkVector3d& pk = points[k];
            const GkVector3d E = pk - ps;
            if (E.LengthSquared() < 1e-24)
                return 1000; // the best split found so far stands
            // E must leave Ps into the polygon's corner.
            const GkVector3d next = points[(s + 1) % n] - ps;
            const GkVector3d previous = points[(s + n - 1) % n] - ps;
            double corner = 0.0, toE = 0.0;
            if ((status = my_ccw_angle(normal, next, previous, corner)) != 1000 ||
                (status = my_ccw_angle(normal, next, E, toE)) != 1000)
                return status;
            if (toE > corner)
                continue;
            GkVector3d S, u;
            if ((status = my_unit(E * normal, S)) != 1000 || (status = my_unit(next, u)) != 1000)
                return status;
            const double d0 = u.Dot(S);
            int rejected = 0;
            // First chain: strictly on the side of Ps+1.
            for (unsigned long v = s + 2; v < k && !rejected; ++v) {
                if ((status = my_unit(points[v] - ps, u)) != 1000)
                    return status;
                if (d0 * u.Dot(S) < tiny) {
                    if ((status = my_rejects(ps, pk, points[v], soft, rejected)) != 1000)
                        return status;
                }
            }
            if (rejected)
                continue;
            // Second chain: on the other side.
            const unsigned long k1 = (k + 1) % n;
            if ((points[k1] - ps).LengthSquared() < 1e-24)
                continue;
            if ((status = my_unit(points[k1] - ps, u)) != 1000)
                return status;
            const double dB = u.Dot(S);
            if (d0 * dB > tiny)
                continue;
            for (unsigned long m = (k + 2) % n; m != s && !rejected; m = (m + 1) % n) {
                if ((points[m] - ps).LengthSquared() < 1e-24) {
                    rejected = 1;
                    break;
                }
                if ((status = my_unit(points[m] - ps, u)) != 1000)
                    return status;
                if (dB * u.Dot(S) < tiny) {
                    if ((status = my_rejects(ps, pk, points[m], soft, rejected)) != 1000)
                        return status;
                }
            }
            if (rejected)
                continue;
            // Quality: how far the nearest other corner stays from the line.
            const double length = E.Length();
            GK_ASSERT(length > tiny);
            double nearest = 1e300;
            for (unsigned long v = 0; v < n; ++v)
                if (v != s && v != k)
                    nearest = std::fmin(nearest, std::fabs((points[v] - ps).Dot(S)));
            const double quality = nearest / length;
            if (minRatio && !(quality > *minRatio))
                continue;
            if (quality > best) {
                best = quality;
                found = 1;
                first = s;
                second = k;
            }
        }
    }
    return 1000;
}

namespace {

// Whether the turn from u to w (vectors across the normal (0, 0, 1), their
// third coordinates zero) is plainly counter-clockwise: the vectors' squared
// lengths lie between 1e-20 and 1e100 and the sine of the turn exceeds 1e-5,
// far more than the roundings of the measures below. The angle measure
// (CCWAngleBetween about that axis, on the same two vectors) then neither
// refuses nor snaps the turn to none or a half turn, and gives it within
// 1e-9 of its true angle, which lies between 1e-5 and a half turn less 1e-5.
inline bool my_plainly_ccw(const GkVector3d& u, double u2, const GkVector3d& w, double w2)
{
    if (!(u.z == 0.0 && w.z == 0.0 && u2 >= 1e-20 && u2 <= 1e100 && w2 >= 1e-20 && w2 <= 1e100))
        return false;
    const double s = u.x * w.y - u.y * w.x;
    return s > 0.0 && s * s > 1e-10 * u2 * w2;
}

// What the search of my_vertices_in_triangle measures of the ear a, b, c
// once (its box, normal and sides; its own angles at a and c when a
// candidate first needs them), for its test of one candidate after another.
struct my_EarMeasure {
    my_EarMeasure(const GkVector3d& a_, const GkVector3d& b_, const GkVector3d& c_, double tol_)
        : a(a_), b(b_), c(c_), tol(tol_)
    {
        box.AddPoint3d(a);
        box.AddPoint3d(b);
        box.AddPoint3d(c);
        box.ExpandAbsolute(10.0 * tol);
    }

    // The normal and the sides. 1000 with flat set for an ear without a
    // normal, which takes no candidate.
    long Sides(bool firstOnly, bool& flat)
    {
        n = (b - a) * (c - a);
        flat = n.LengthSquared() < 1e-24;
        if (flat)
            return 1000;
        long status = n.Unitize();
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        ab = b - a, ca = a - c, bc = c - b;
        ab2 = ab.LengthSquared(), ca2 = ca.LengthSquared(), bc2 = bc.LengthSquared();
        // A first search takes a candidate whose start lies plainly inside
        // the ear's corners at a and c without measuring an angle: the turns
        // from a-b to it to a-c, and from c-a to it to c-b, each plainly
        // counter-clockwise about +z (see my_plainly_ccw), as are the
        // corners' own. The true angle at a from a-b to the candidate is then
        // the corner's less the turn from the candidate on (the three turns
        // lie below a half turn), that is at least 1e-5 below it, and the
        // measures below, 1e-9 off at most, give the same: both angle tests
        // pass (as they would by their slack of 1e-6), and none of the
        // measures the shortcut spares can refuse. Likewise at c.
        ac = c - a, cb = b - c;
        shortcut = firstOnly && n.x == 0.0 && n.y == 0.0 && n.z == 1.0 &&
                   my_plainly_ccw(ab, ab2, ac, ac.LengthSquared()) && my_plainly_ccw(ca, ca2, cb, cb.LengthSquared());
        return 1000;
    }

    // Whether the candidate starting at p lies in the ear: takes 0 where
    // the search passes it over, 1 where it lies plainly inside (a first
    // search only), 2 where its angles at a and c (atA, atC) lie within the
    // ear's. A failed angle measure's status, unreported.
    __attribute__((always_inline)) inline long Takes(const GkVector3d& p, int& takes, double& atA, double& atC)
    {
        takes = 0;
        GkExtent3d at;
        at.AddPoint3d(p);
        if (box.AreDisjoint(at))
            return 1000;
        const double tol2 = tol * tol;
        const GkVector3d pa = p - a, pc = p - c;
        const double pa2 = pa.LengthSquared(), pc2 = pc.LengthSquared();
        if (pa2 < tol2 || pc2 < tol2 || (p - b).LengthSquared() < tol2)
            return 1000;
        // Most candidates lie plainly outside the ear: right of the side
        // a-b or c-a, their angle at a or c exceeds a half turn by far more
        // than the test's slack while the ear's own stays below one; right
        // of the side b-c (most of the face lies beyond the diagonal), their
        // angle at c exceeds the ear's by the angle they make with c-b
        // there. The angle test would refuse them all: the angles are
        // measured only for the others.
        if (gkpoly_PlainlyRightOf(n, ab, ab2, pa, pa2) || gkpoly_PlainlyRightOf(n, ca, ca2, pc, pc2) ||
            gkpoly_PlainlyRightOf(n, bc, bc2, pc, pc2))
            return 1000;
        if (shortcut && my_plainly_ccw(ab, ab2, pa, pa2) && my_plainly_ccw(pa, pa2, ac, ac.LengthSquared()) &&
            my_plainly_ccw(ca, ca2, pc, pc2) && my_plainly_ccw(pc, pc2, cb, cb.LengthSquared())) {
            takes = 1;
            return 1000;
        }
        long status = 1000;
        if (!measured) {
            if ((status = my_ccw_angle(n, b - a, c - a, angleA)) != 1000 ||
                (status = my_ccw_angle(n, a - c, b - c, angleC)) != 1000)
                return status;
            measured = 1;
        }
        if ((status = my_ccw_angle(n, ab, pa, atA)) != 1000)
            return status;
        if (atA > angleA + 1e-6)
            return 1000;
        if ((status = my_ccw_angle(n, ca, pc, atC)) != 1000)
            return status;
        if (atC > angleC + 1e-6)
            return 1000;
        takes = 2;
        return 1000;
    }

    const GkVector3d a, b, c;
    const double tol;
    GkExtent3d box;
    GkVector3d n, ab, ca, bc, ac, cb;
    double ab2 = 0.0, ca2 = 0.0, bc2 = 0.0;
    bool shortcut = false;
    double angleA = 0.0, angleC = 0.0;
    int measured = 0;
};

// The search of FindVerticesInTriangle; without a tree the candidates are
// the face's edges, taken from ownEdges when the caller holds them as
// GetPolyEdges lists them.
long my_vertices_in_triangle(const GkPolyFace* face, const GkVector3d& a, const GkVector3d& b, const GkVector3d& c,
                             GkTree* tree, const GkTA<GkPolyEdge*>* ownEdges, GkTA<GkPolyEdge*>& inside,
                             GkPolyEdge*& best, bool ownOnly = true, const GkPolyEdge* const* corners = nullptr,
                             bool firstOnly = false, unsigned long first = 0)
{
    inside.ReSet();
    best = nullptr;
    const double tol = face->GetTolerance();
    my_EarMeasure ear(a, b, c, tol);
    const GkExtent3d& box = ear.box;

    GkObject* objectBuffer[64];
    GkTA<GkObject*> candidates(64, objectBuffer, 0);
    candidates.SetContext(face->GetContext());
    GkPolyEdge* edgeBuffer[64];
    GkTA<GkPolyEdge*> edges(64, edgeBuffer, 0);
    edges.SetContext(face->GetContext());
    // Without a tree the candidates are this face's own edges, whose kind
    // and face need no asking; a caller's list of them is read in place.
    const bool own = tree == nullptr && ownOnly;
    if (tree) {
        long status = tree->GetObjectsInBox(box, candidates);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < candidates.GetSize(); ++i) {
            GkObject* object = candidates[i];
            if (object && object->IsKindOf(GK_TYPE_POLY_EDGE))
                edges.Add(static_cast<GkPolyEdge*>(object));
        }
    } else if (!ownEdges) {
        face->GetPolyEdges(edges);
    }
    const GkTA<GkPolyEdge*>& list = ownEdges && !tree ? *ownEdges : edges;
    GkPolyEdge* const* items = list.GetDataArray();
    const unsigned long count = list.GetSize();

    bool flat = false;
    long status = ear.Sides(firstOnly, flat);
    if (status != 1000 || flat)
        return status;
    double bestA = 0.0, bestC = 0.0;
    // The edges that start at the ear's own corners (a, b, c in turn) are
    // passed over at once when their corner is nearer than the tolerance to
    // itself, that is, whenever the distance test below would pass them
    // over; the tests before it only pass over as well.
    const double ownTol2 = tol * tol;
    const GkPolyEdge* skipA = corners && (a - a).LengthSquared() < ownTol2 ? corners[0] : nullptr;
    const GkPolyEdge* skipB = corners && (b - b).LengthSquared() < ownTol2 ? corners[1] : nullptr;
    const GkPolyEdge* skipC = corners && (c - c).LengthSquared() < ownTol2 ? corners[2] : nullptr;
    for (unsigned long i = first; i < count; ++i) {
        GkPolyEdge* edge = items[i];
        if (edge == skipA || edge == skipB || edge == skipC)
            continue;
        // Whether the edge's face is this one, as GetPolyFace would answer,
        // asking the owner's kind only of an owner this face holds.
        if (!own) {
            GkOwningTopology* owner = edge->GetOwner();
            if (!owner || owner->GetOwner() != face || !owner->IsKindOf(GK_TYPE_POLY_LOOP))
                continue;
        }
        if (edge->IsMarked2())
            continue;
        const GkPolyVertex* start = edge->GetStartVertex();
        const GkVector3d p = start ? start->GetPoint() : GkVector3d(0.0, 0.0, 0.0);
        int takes = 0;
        double atA = 0.0, atC = 0.0;
        if ((status = ear.Takes(p, takes, atA, atC)) != 1000)
            return status;
        if (!takes)
            continue;
        inside.Add(edge);
        if (firstOnly) {
            best = edge;
            return 1000;
        }
        if (!best || atA < bestA - 1e-12 || (std::fabs(atA - bestA) <= 1e-12 && atC < bestC)) {
            best = edge;
            bestA = atA;
            bestC = atC;
        }
    }
    return 1000;
}

// Whether the search of my_vertices_in_triangle over the listed edges, the
// ear's own corner edges passed over at once, surely passes over every
// other one too and succeeds finding nothing: each is nearer than the
// tolerance to a corner, or plainly right of a side, measured as the search
// measures it. Each of those tests only passes a candidate over, whatever
// the search's other tests say, and no candidate passed over can make the
// search fail. Most ears hold no other vertex: their search, with its own
// lists and angles, is then spared. False leaves the answer to the search.
bool my_surely_none_inside(const GkPolyFace* face, const GkVector3d& a, const GkVector3d& b, const GkVector3d& c,
                           const GkTA<GkPolyEdge*>& list, const GkPolyEdge* const* corners)
{
    const GkPolyEarScreen screen(face, corners[0], corners[1], corners[2], a, b, c);
    if (screen.NoneInside())
        return true;
    if (!screen.Screens())
        return false;
    GkPolyEdge* const* items = list.GetDataArray();
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        if (!screen.SurelyPassed(items[i]))
            return false;
    return true;
}

} // namespace

long GkPolyFace::FindVerticesInTriangle(const GkVector3d& a, const GkVector3d& b, const GkVector3d& c, GkTree* tree,
                                        GkTA<GkPolyEdge*>& inside, GkPolyEdge*& best) const
{
    return my_vertices_in_triangle(this, a, b, c, tree, nullptr, inside, best);
}

long GkPolyFace::FindInsideVertices(GkPolyEdge* e1, GkPolyEdge* e2, GkPolyEdge* e3, GkTree* tree,
                                    GkTA<GkPolyEdge*>& inside, GkPolyEdge*& best) const
{
    inside.ReSet();
    best = nullptr;
    if (!e1 || !e2 || !e3) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    long status =
        FindVerticesInTriangle(e1->GetStartPoint(), e2->GetStartPoint(), e3->GetStartPoint(), tree, inside, best);
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}

namespace {

// The ear searches' entry over a caller's candidates: the corners checked,
// the quick screen first when asked, then the search from the candidate at
// index from on.
long my_find_inside_among(const GkPolyFace* face, GkPolyEdge* e1, GkPolyEdge* e2, GkPolyEdge* e3,
                          const GkTA<GkPolyEdge*>& edges, bool own, bool firstOnly, bool screen, unsigned long from,
                          GkTA<GkPolyEdge*>& inside, GkPolyEdge*& best)
{
    inside.ReSet();
    best = nullptr;
    if (!e1 || !e2 || !e3) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    const GkPolyEdge* const corners[3] = {e1, e2, e3};
    const GkVector3d a = e1->GetStartPoint(), b = e2->GetStartPoint(), c = e3->GetStartPoint();
    if (screen && my_surely_none_inside(face, a, b, c, edges, corners))
        return 1000;
    long status = my_vertices_in_triangle(face, a, b, c, nullptr, &edges, inside, best, own, corners, firstOnly, from);
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}

} // namespace

long gkpoly_FindInsideVerticesAmong(const GkPolyFace* face, GkPolyEdge* e1, GkPolyEdge* e2, GkPolyEdge* e3,
                                    const GkTA<GkPolyEdge*>& edges, int own, GkTA<GkPolyEdge*>& inside,
                                    GkPolyEdge*& best, int firstOnly)
{
    return my_find_inside_among(face, e1, e2, e3, edges, own != 0, firstOnly != 0, true, 0, inside, best);
}

long gkpoly_FindInsideVerticesFrom(const GkPolyFace* face, GkPolyEdge* e1, GkPolyEdge* e2, GkPolyEdge* e3,
                                   const GkTA<GkPolyEdge*>& edges, unsigned long from, GkTA<GkPolyEdge*>& inside,
                                   GkPolyEdge*& best)
{
    return my_find_inside_among(face, e1, e2, e3, edges, false, true, false, from, inside, best);
}

long gkpoly_FindInsideVerticesStreamed(const GkPolyFace* face, GkPolyEdge* e1, GkPolyEdge* e2, GkPolyEdge* e3,
                                       GkPolyEdge* (*next)(void*), void* source, int& found)
{
    // my_find_inside_among and my_vertices_in_triangle as the search from a
    // first candidate runs them (first found only, candidates of any face).
    found = 0;
    if (!e1 || !e2 || !e3) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    const GkVector3d a = e1->GetStartPoint(), b = e2->GetStartPoint(), c = e3->GetStartPoint();
    const double tol = face->GetTolerance();
    my_EarMeasure ear(a, b, c, tol);
    bool flat = false;
    long status = ear.Sides(true, flat);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (flat)
        return 1000;
    const double ownTol2 = tol * tol;
    const GkPolyEdge* skipA = (a - a).LengthSquared() < ownTol2 ? e1 : nullptr;
    const GkPolyEdge* skipB = (b - b).LengthSquared() < ownTol2 ? e2 : nullptr;
    const GkPolyEdge* skipC = (c - c).LengthSquared() < ownTol2 ? e3 : nullptr;
    while (GkPolyEdge* edge = next(source)) {
        if (edge == skipA || edge == skipB || edge == skipC)
            continue;
        GkOwningTopology* owner = edge->GetOwner();
        if (!owner || owner->GetOwner() != face || !owner->IsKindOf(GK_TYPE_POLY_LOOP))
            continue;
        if (edge->IsMarked2())
            continue;
        const GkPolyVertex* start = edge->GetStartVertex();
        const GkVector3d p = start ? start->GetPoint() : GkVector3d(0.0, 0.0, 0.0);
        int takes = 0;
        double atA = 0.0, atC = 0.0;
        if ((status = ear.Takes(p, takes, atA, atC)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (takes) {
            found = 1;
            return 1000;
        }
    }
    return 1000;
}

long gkpoly_EarTakesPoint(const GkPolyFace* face, const GkVector3d& a, const GkVector3d& b, const GkVector3d& c,
                          const GkVector3d& p, int& takes)
{
    // my_vertices_in_triangle (first found only) for the one candidate.
    takes = 0;
    my_EarMeasure ear(a, b, c, face->GetTolerance());
    bool flat = false;
    long status = ear.Sides(true, flat);
    if (status != 1000 || flat)
        return status;
    double atA = 0.0, atC = 0.0;
    if ((status = ear.Takes(p, takes, atA, atC)) != 1000)
        return status;
    takes = takes != 0;
    return 1000;
}

// ---- cutting faces into triangles ------------------------------------------------------

namespace {

// The fold score of the corner at an edge: the angle between the planes of
// the ear A B C and of G A C along the diagonal A-C. 1000 with scored 0 for
// a straight or undetermined corner.
long my_corner_score(const GkPolyEdge* edge, int& scored, double& score)
{
    scored = 0;
    score = 0.0;
    const GkPolyEdge* next = edge->GetCCWPolyEdge();
    const GkPolyEdge* previous = edge->GetCWPolyEdge();
    if (!next || !previous)
        return 1000;
    const GkVector3d A = edge->GetStartPoint(), B = next->GetStartPoint(), C = next->GetEndPoint();
    const GkVector3d G = previous->GetStartPoint();
    GkVector3d n = (B - A) * (C - B);
    if (n.LengthSquared() < 1e-24 || n.Unitize() != 1000)
        return 1000;
    GkVector3d w, l, u = (A - G) * (C - A);
    long status = my_unit((C - A) * n, w);
    if (status != 1000)
        return status;
    if (u.LengthSquared() < 1e-24 || u.Unitize() != 1000)
        return 1000;
    if ((status = my_unit(u * (C - A), l)) != 1000)
        return status;
    if (w.AngleBetween(l, score) != 1000)
        return 1000;
    scored = score > 0.0;
    return 1000;
}

// A scored corner of the heap; stale entries are told by the edge's current
// score and loop-order key.
struct my_corner {
    double score;
    int32_t key;
    GkPolyEdge* edge;
};

struct my_corner_order {
    bool operator()(const my_corner& a, const my_corner& b) const
    {
        if (a.score != b.score)
            return a.score < b.score;
        return a.key > b.key; // the earlier in loop order first
    }
};

// Splits a quadrilateral along the diagonal that continues an edge of the
// model at one of its ends. 1 when split, 0 when not handled, else a status.
long my_triangulate_quad_with_ridge(GkPolyFace* face, GkTA<GkPolyFace*>& newFaces)
{
    GkPolyEdge* edgesBuffer[8];
    GkTA<GkPolyEdge*> edges(8, edgesBuffer, 0);
    edges.SetContext(face->GetContext());
    face->GetPolyEdges(edges);
    if (edges.GetSize() != 4)
        return 0;
    for (unsigned long i = 0; i < 2; ++i) {
        GkPolyVertex* ends[2] = {edges[i]->GetStartVertex(), edges[i + 2]->GetStartVertex()};
        const GkVector3d diagonal = ends[1]->GetPoint() - ends[0]->GetPoint();
        int ridge = 0;
        for (GkPolyVertex* v : ends) {
            GkPolyEdge* first = v->GetFirstPolyEdge();
            GkPolyEdge* e = first;
            while (e && !ridge) {
                if (e->GetCCWPolyEdge())
                    ridge = (e->GetEndPoint() - e->GetStartPoint()).IsParallelTo(diagonal, 10.0);
                e = e->GetNextEdgeAtV();
                if (e == first)
                    break;
            }
        }
        if (!ridge)
            continue;
        GkPolyEdge* newEdge = nullptr;
        GkPolyLoop* newLoop = nullptr;
        GkPolyFace* newFace = nullptr;
        long status = face->MakeManifoldEdge(edges[i], edges[i + 2], 0, newEdge, newLoop, newFace);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (!newFace) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        newFaces.Add(newFace);
        return 1;
    }
    return 0;
}

} // namespace

long GkPolyFace::TriangulateSimple(GkTA<GkPolyFace*>& newFaces)
{
    newFaces.ReSet();
    if (GetSize() != 1) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    long status = my_triangulate_quad_with_ridge(this, newFaces);
    if (status == 1)
        return 1000;
    if (status != 0)
        return status;

    // Scores are cached in a heap keyed by loop order; a cut changes only the
    // corners on either side of it and the new edge's own corner.
    GkPolyFace* current = this;
    GkPolyLoop* loop = GetOuterLoop();
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(GetContext());
    loop->GetPolyEdges(edges);
    std::priority_queue<my_corner, std::vector<my_corner>, my_corner_order> heap;
    std::unordered_map<GkPolyEdge*, my_corner> live;
    live.reserve(2 * edges.GetSize());
    int32_t lastKey = 0;
    auto rescore = [&](GkPolyEdge* edge) -> long {
        int scored = 0;
        double score = 0.0;
        long result = my_corner_score(edge, scored, score);
        if (result != 1000) {
            GK_POLY_REPORT(result);
            return result;
        }
        if (!scored) {
            live.erase(edge);
            return 1000;
        }
        my_corner corner{score, edge->GetScratch(), edge};
        live[edge] = corner;
        heap.push(corner);
        return 1000;
    };
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        edges[i]->SetScratch((int)i);
        lastKey = (int32_t)i;
    }
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if ((status = rescore(edges[i])) != 1000)
            return status;

    for (;;) {
        if (current->GetOuterLoopEdgesCount() == 3) {
            current->GetNormal(1, 1);
            return 1000;
        }
        // The best corner still current.
        GkPolyEdge* edge = nullptr;
        while (!heap.empty()) {
            const my_corner top = heap.top();
            heap.pop();
            auto found = live.find(top.edge);
            if (found != live.end() && found->second.score == top.score && found->second.key == top.key &&
                top.edge->GetPolyLoop() == loop) {
                edge = top.edge;
                break;
            }
        }
        if (!edge) {
            GK_POLY_REPORT(1001);
            return 1001;
        }
        GkPolyEdge* next = edge->GetCCWPolyEdge();
        GkPolyEdge* previous = edge->GetCWPolyEdge();
        GkPolyEdge* after = next->GetCCWPolyEdge();
        GkTopology* head = loop->GetList();
        const int headCut = head == edge || head == next;
        GkPolyEdge* newEdge = nullptr;
        GkPolyLoop* newLoop = nullptr;
        GkPolyFace* newFace = nullptr;
        status = current->MakeManifoldEdge(edge, after, 0, newEdge, newLoop, newFace);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (!newFace) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        newFaces.Add(newFace);
        live.erase(edge);
        live.erase(next);
        // The new edge stands where the ear's first edge stood, or at the
        // loop's end when the ear took the loop's head.
        newEdge->SetScratch(headCut ? (int)++lastKey : edge->GetScratch());
        if (current->IsTriangle()) {
            // The ear left a triangle behind; the new face ends the loop.
            current->GetNormal(1, 1);
            return 1000;
        }
        if ((status = rescore(previous)) != 1000 || (status = rescore(newEdge)) != 1000 ||
            (status = rescore(after)) != 1000)
            return status;
    }
}

long GkPolyFace::TriangulateNonPlanar(GkTA<GkPolyFace*>& newFaces)
{
    newFaces.ReSet();
    if (GetSize() >= 2)
        return 1000;
    GkTA<GkPolyFace*> stack(0, nullptr, 0);
    stack.SetContext(GetContext());
    stack.Add(this);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(GetContext());
    while (stack.GetSize()) {
        GkPolyFace* face = stack[stack.GetSize() - 1];
        stack.RemoveAt(stack.GetSize() - 1, 1);
        if (face->IsTriangle())
            continue;
        GkVector3d normal = face->GetNormal(1, 0);
        face->GetPolyEdges(edges);
        int found = 0, lenient = 0;
        unsigned long first = 0, second = 0;
        long status = FindSplitLine(edges, normal, nullptr, &lenient, found, first, second);
        if (status == 1000 && !found) {
            lenient = 1;
            status = FindSplitLine(edges, normal, nullptr, &lenient, found, first, second);
        }
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (!found) {
            GK_POLY_REPORT(1001);
            return 1001;
        }
        GkPolyEdge* newEdge = nullptr;
        GkPolyLoop* newLoop = nullptr;
        GkPolyFace* newFace = nullptr;
        status = face->MakeManifoldEdge(edges[first], edges[second], 0, newEdge, newLoop, newFace);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (!newFace) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        newFaces.Add(newFace);
        face->GetNormal(1, 0);
        newFace->GetNormal(1, 0);
        stack.Add(face);
        stack.Add(newFace);
    }
    return 1000;
}

long GkPolyFace::FindVerticesInTriangle2D(GkPolyEdge* e1, GkPolyEdge* e2, GkPolyEdge* e3, GkGrid2D*,
                                          GkTA<GkPolyEdge*>& inside, GkPolyEdge*& best)
{
    // The grid only narrows the candidates to the search box, which the scan
    // below applies to every edge of the face.
    inside.ReSet();
    best = nullptr;
    if (!e1 || !e2 || !e3)
        return 1000;
    const double tol = m_dTolerance;
    const GkVector3d corner[3] = {e1->GetStartPoint(), e2->GetStartPoint(), e3->GetStartPoint()};
    GkExtent3d box(corner[0]);
    box.AddPoint3d(corner[1]);
    box.AddPoint3d(corner[2]);
    box.ExpandAbsolute(10.0 * tol);
    GkVector3d normals[3];
    for (int k = 0; k < 3; ++k) {
        const GkVector3d d = corner[(k + 1) % 3] - corner[k];
        normals[k] = GkVector3d(-d.y, d.x, 0.0);
    }
    const GkPolyVertex* ends[3] = {e1->GetStartVertex(), e2->GetStartVertex(), e3->GetStartVertex()};
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(GetContext());
    GetPolyEdges(edges);
    double bestParameter = 0.0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* edge = edges[i];
        const GkPolyVertex* v = edge->GetStartVertex();
        if (edge == e1 || edge == e2 || edge == e3 || v == ends[0] || v == ends[1] || v == ends[2])
            continue;
        const GkVector3d p = edge->GetStartPoint();
        if (!box.ContainsPoint3d(p, v->GetTolerance()))
            continue;
        double parameters[3];
        int left = 1;
        for (int k = 0; k < 3 && left; ++k) {
            const double length2 = normals[k].x * normals[k].x + normals[k].y * normals[k].y;
            const GkVector3d d = p - corner[k];
            parameters[k] = length2 > 0.0 ? (d.x * normals[k].x + d.y * normals[k].y) / length2 : 0.0;
            left = parameters[k] >= -1e-12;
        }
        if (!left)
            continue;
        int near = 0;
        for (int k = 0; k < 3; ++k) {
            const double dx = p.x - corner[k].x, dy = p.y - corner[k].y;
            near = near || dx * dx + dy * dy < tol * tol;
        }
        if (near)
            continue;
        inside.Add(edge);
        if (!best || parameters[0] < bestParameter) {
            best = edge;
            bestParameter = parameters[0];
        }
    }
    return 1000;
}
