// Triangulation support of polygon faces: the split-line search that cuts a
// face between two of its corners.

#include "GkPoly.h"

#include "GkContext.h"
#include "GkTree.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>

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

long GkPolyFace::FindVerticesInTriangle(const GkVector3d& a, const GkVector3d& b, const GkVector3d& c, GkTree* tree,
                                        GkTA<GkPolyEdge*>& inside, GkPolyEdge*& best) const
{
    inside.ReSet();
    best = nullptr;
    const double tol = m_dTolerance;
    GkExtent3d box;
    box.AddPoint3d(a);
    box.AddPoint3d(b);
    box.AddPoint3d(c);
    box.ExpandAbsolute(10.0 * tol);

    GkObject* objectBuffer[64];
    GkTA<GkObject*> candidates(64, objectBuffer, 0);
    candidates.SetContext(GetContext());
    if (tree) {
        long status = tree->GetObjectsInBox(box, candidates);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    } else {
        GkPolyEdge* edgeBuffer[64];
        GkTA<GkPolyEdge*> edges(64, edgeBuffer, 0);
        edges.SetContext(GetContext());
        GetPolyEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            candidates.Add(edges[i]);
    }

    GkVector3d n = (b - a) * (c - a);
    if (n.LengthSquared() < 1e-24)
        return 1000;
    long status = n.Unitize();
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    double angleA = 0.0, angleC = 0.0;
    if ((status = my_ccw_angle(n, b - a, c - a, angleA)) != 1000 ||
        (status = my_ccw_angle(n, a - c, b - c, angleC)) != 1000)
        return status;
    double bestA = 0.0, bestC = 0.0;
    for (unsigned long i = 0; i < candidates.GetSize(); ++i) {
        GkObject* object = candidates[i];
        if (!object || !object->IsKindOf(GK_TYPE_POLY_EDGE))
            continue;
        GkPolyEdge* edge = static_cast<GkPolyEdge*>(object);
        if (edge->GetPolyFace() != this || edge->IsMarked2())
            continue;
        const GkVector3d p = edge->GetStartPoint();
        GkExtent3d at;
        at.AddPoint3d(p);
        if (box.AreDisjoint(at))
            continue;
        const double tol2 = tol * tol;
        if ((p - a).LengthSquared() < tol2 || (p - c).LengthSquared() < tol2 || (p - b).LengthSquared() < tol2)
            continue;
        double atA = 0.0, atC = 0.0;
        if ((status = my_ccw_angle(n, b - a, p - a, atA)) != 1000)
            return status;
        if (atA > angleA + 1e-6)
            continue;
        if ((status = my_ccw_angle(n, a - c, p - c, atC)) != 1000)
            return status;
        if (atC > angleC + 1e-6)
            continue;
        inside.Add(edge);
        if (!best || atA < bestA - 1e-12 || (std::fabs(atA - bestA) <= 1e-12 && atC < bestC)) {
            best = edge;
            bestA = atA;
            bestC = atC;
        }
    }
    return 1000;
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
