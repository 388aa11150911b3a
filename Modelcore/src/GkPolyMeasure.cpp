// Measures of a polygon model (area, volume, centroid, second moments) and
// its sections by a plane, with the chaining of section segments into loops.

#include "GkPoly.h"

#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "gkos_error.h"

#include <cmath>

// A macro and not a function, so that __LINE__ gives the line of the caller. Throughout this code
// a status of 1000 means success and anything else is reported and passed up.
#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)
#define GK_POLY_REPORT_TEXT(code, text) \
    gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, reinterpret_cast<unsigned short const*>(text))

// Adds up area, volume and moments face by face after cutting the faces into triangles. The object
// is const, yet its faces are split by the call. If a face fails, the outputs keep the sums
// reached so far; moments may be null, otherwise it must have room for six vectors.
long GkPolyBrep::ComputeProperties(const GkVector3d& reference, double& area, double& volume, GkVector3d& centroid,
                                   GkVector3d* moments, double thickness) const
{
    area = volume = 0.0;
    centroid.Set(0.0, 0.0, 0.0);
    if (moments)
        for (int i = 0; i < 6; ++i)
            moments[i].Set(0.0, 0.0, 0.0);
    GkTA<GkPolyFace*> faces(0, nullptr, 0), made(0, nullptr, 0);
    faces.SetContext(GetContext());
    made.SetContext(GetContext());
    GetPolyFaces(faces);
    long status = 1000;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        // The order of tests matters: triangles are left alone, the planar method is tried next,
        // and the simple one runs only when that fails. A failure of the planar method is
        // therefore not reported; a failure of the simple one ends the call.
        if (faces[i]->IsTriangle() || faces[i]->TriangulatePlanar(made) == 1000)
            continue;
        if ((status = faces[i]->TriangulateSimple(made)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    GetPolyFaces(faces);
    GkVector3d first(0.0, 0.0, 0.0);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        double a = 0.0, v = 0.0;
        // The second moments are computed for each face even when the caller passed no array; they
        // are then dropped.
        GkVector3d m(0.0, 0.0, 0.0), second[6];
        if ((status = faces[i]->ComputeProperties(reference, a, v, m, second, thickness)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        area += a;
        volume += v;
        // m is weighted by volume, so these vectors can be added directly and divided once at the
        // end. Faces with volumes 2 and 6 and x moments 2 and 18 give 20 / 8 = 2.5.
        first = first + m;
        if (moments)
            for (int k = 0; k < 6; ++k)
                moments[k] = moments[k] + second[k];
    }
    // Dividing by a volume near zero would give a meaningless centroid. The caller gets 1001 with
    // the undivided first moment in centroid, while area and moments are already complete. The
    // absolute value lets a negative volume through to the division.
    if (std::fabs(volume) < 1e-12) {
        centroid = first;
        GK_POLY_REPORT(1001);
        return 1001;
    }
    centroid = first / volume;
    return 1000;
}

namespace {

// Compares squared lengths, so the limit of 1e-24 means a distance of 1e-12, whatever tolerance
// the sectioning uses. Start points suffice because in a closed loop each corner starts an edge.
int my_on_vertex(const GkVector3d& p, const GkTA<GkPolyEdge*>& edges)
{
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if ((edges[i]->GetStartPoint() - p).LengthSquared() < 1e-24)
            return 1;
    return 0;
}

// Pairs the crossing points of one face into the segments that lie in it.
long my_sort_intersections(GkPolyFace* face, GkTA<GkVector3d>& points, GkTA<GkVector3d>& segments)
{
    if (points.GetSize() < 2) {
        GK_POLY_REPORT_TEXT(1005, "GK_ASSERT");
        return 1000;
    }
    GkTA<GkVector3d> ordered(0, nullptr, 0);
    GkTA<double> distances(0, nullptr, 0);
    ordered.SetContext(face->GetContext());
    distances.SetContext(face->GetContext());
    // A copy, since every distance below is measured from this one point.
    const GkVector3d origin = points[0];
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        const double d = (points[i] - origin).LengthSquared();
        unsigned long at = 0;
        // Insertion sort on squared distance, which orders like the distance itself without a
        // root. Using <= puts equal values after earlier ones: 0, 9, 4 becomes 0, 4, 9.
        while (at < distances.GetSize() && distances[at] <= d)
            ++at;
        ordered.InsertAt(at, points[i], 1);
        distances.InsertAt(at, d, 1);
    }
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(face->GetContext());
    face->GetPolyEdges(edges);
    int firstOnVertex = my_on_vertex(ordered[0], edges);
    for (unsigned long i = 0; i + 1 < ordered.GetSize(); ++i) {
        const GkVector3d& a = ordered[i];
        const GkVector3d& c = ordered[i + 1];
        const int secondOnVertex = my_on_vertex(c, edges);
        // A gap between two corners is taken without the midpoint test below, which covers an edge
        // lying in the cutting plane.
        int segment = firstOnVertex && secondOnVertex;
        if (!segment) {
            int inside = 0;
            // For other gaps the midpoint decides: neighbouring crossings have no further crossing
            // between them, so one sample stands for the whole gap.
            long status = face->PointInPolygon((a + c) * 0.5, inside, 1);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            segment = inside;
        }
        if (segment) {
            segments.Add(a);
            segments.Add(c);
        }
        firstOnVertex = secondOnVertex;
    }
    return 1000;
}

} // namespace

long GkPolyBrep::DoSectioning(const GkVector3d& point, const GkVector3d& normal, double tolerance,
                              GkTA<GkVector3d>* sections, GkTA<GkVector3d>* planeEdges) const
{
    // The segment list is required, while planeEdges may be null.
    if (!sections) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    // Written as a negated comparison so that a NaN length is reported too. It does not return;
    // the statuses of the frame calls below decide whether to go on.
    if (!(normal.LengthSquared() > 1e-24))
        GK_POLY_REPORT_TEXT(1005, "GK_ASSERT");
    GkVector3d Z, X, Y;
    long status = normal.MakeUnitOrthoVectors(nullptr, Z, X, Y);
    GkAxis2Placement frame;
    if (status == 1000)
        status = frame.SetCanonical(point, X, Y);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    const GkContext* context = GetContext();
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0), inPlane(0, nullptr, 0);
    GkTA<GkVector3d> crossings(0, nullptr, 0);
    faces.SetContext(context);
    edges.SetContext(context);
    inPlane.SetContext(context);
    crossings.SetContext(context);
    GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkPolyFace* face = faces[i];
        // Faces parallel to the plane are skipped before their edges are read, so they add neither
        // crossings nor entries to inPlane.
        if (face->GetNormal(0, 0).IsParallelTo(normal, 2.0))
            continue;
        crossings.ReSet();
        face->GetPolyEdges(edges);
        for (unsigned long k = 0; k < edges.GetSize(); ++k) {
            GkPolyEdge* e = edges[k];
            const GkVector3d S = e->GetStartPoint(), E = e->GetEndPoint();
            const GkVector3d s = frame.InvertPoint3d(S), t = frame.InvertPoint3d(E);
            const double zs = s.z, ze = t.z;
            if (std::fabs(zs) < tolerance && std::fabs(ze) < tolerance) {
                // An edge in the plane is met once from each of its two faces. If the partner is
                // already listed, this side adds nothing, so the shared segment is not produced
                // twice.
                GkPolyEdge* r = e->GetRadial();
                unsigned long at = 0;
                if (r && inPlane.FindElement(r, at))
                    continue;
                inPlane.Add(e);
                if (r && r->GetPolyFace()) {
                    GkVector3d mine, theirs;
                    my_get_face_mean_point(face, mine);
                    my_get_face_mean_point(r->GetPolyFace(), theirs);
                    // Equal signs mean both faces lie on the same side, so the plane only touches
                    // the model along this edge. It goes to planeEdges and not into the section.
                    if (frame.InvertPoint3d(mine).z * frame.InvertPoint3d(theirs).z > 0.0) {
                        if (planeEdges) {
                            planeEdges->Add(S);
                            planeEdges->Add(E);
                        }
                        continue;
                    }
                }
                // Only the start is added; the end arrives as the start of the next edge in the
                // loop. The branch below follows the same rule, and an edge that merely ends on
                // the plane adds nothing, so a corner is not counted twice.
                crossings.Add(S);
            } else if (std::fabs(zs) < tolerance) {
                crossings.Add(S);
            } else if (std::fabs(ze) > tolerance && zs * ze < 0.0) {
                GkVector3d world;
                // Linear interpolation to height zero: with zs = 2 and ze = -1 the factor is 2/3.
                // The signs differ here, so the divisor cannot be zero.
                frame.TransformPoint(s + (t - s) * (-zs / (ze - zs)), world);
                crossings.Add(world);
            }
        }
        // A face touched at a single corner has one crossing and no segment, so it is passed over
        // without a report.
        if (crossings.GetSize() > 1 && (status = my_sort_intersections(face, crossings, *sections)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// Chains segments end to end by reordering the caller's array in place, so segments is changed on
// return. Loops made before a failure stay in loops.
long GkPolyBrep::MakeLoopsFromPoints(GkTA<GkVector3d>& segments, double tolerance, GkTA<GkPolyLoop*>& loops)
{
    const unsigned long n = segments.GetSize();
    if (!n)
        return 1000;
    // Points come in pairs: an odd count is no list of segments.
    if (n % 2) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    GkTA<GkVector3d> chain(0, nullptr, 0);
    chain.SetContext(GetContext());
    GkVector3d start = segments[0];
    // Turns the chain into a loop, empties it and moves start to the next segment. The loop may
    // come back null with success, in which case nothing is added. The check on next avoids
    // reading past the array after the last segment.
    auto close = [&](unsigned long next) -> long {
        GkPolyLoop* loop = nullptr;
        long status = GkPolyLoop::MakeFromLineSegments(chain, tolerance, this, loop);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (loop)
            loops.Add(loop);
        chain.ReSet();
        if (next < n)
            start = segments[next];
        return 1000;
    };
    for (unsigned long p = 0; p < n; p += 2) {
        chain.Add(segments[p]);
        chain.Add(segments[p + 1]);
        long status = 1000;
        // Tested before the search, so a chain that has returned to its start ends even if another
        // segment also begins there.
        if ((start - segments[p + 1]).Length() < tolerance) {
            if ((status = close(p + 2)) != 1000)
                return status;
            continue;
        }
        const GkVector3d end = segments[p + 1];
        int found = 0;
        for (unsigned long q = p + 2; q < n && !found; q += 2) {
            if ((segments[q] - end).Length() < tolerance) {
                // The match is moved to p + 2, where the next pass of the outer loop picks it up.
                // Everything before that position is already used.
                std::swap(segments[q], segments[p + 2]);
                std::swap(segments[q + 1], segments[p + 3]);
                found = 1;
            } else if ((segments[q + 1] - end).Length() < tolerance) {
                const GkVector3d a = segments[q], b = segments[q + 1];
                const GkVector3d c = segments[p + 2], d = segments[p + 3];
                // The match runs backwards, so it is stored reversed. From A-B, A-C, C-B the array
                // becomes A-B, B-C, C-A, and the third segment closes the loop.
                segments[p + 2] = b;
                segments[p + 3] = a;
                // When the match already sits at p + 2, writing the displaced segment back would
                // undo the reversal. Otherwise that segment is stored turned round, which is
                // harmless because the search tries both ends.
                if (q != p + 2) {
                    segments[q] = d;
                    segments[q + 1] = c;
                }
                found = 1;
            }
        }
        // With no continuation the open chain is still handed over, and a new one starts at p + 2.
        if (!found && (status = close(p + 2)) != 1000)
            return status;
    }
    if (chain.GetSize()) {
        long status = close(n);
        if (status != 1000)
            return status;
    }
    return 1000;
}
