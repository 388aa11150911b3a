// A meshed face as line segments: every side of its triangles, the sides
// where the surface bends, its outline, or its silhouette seen by a viewer.

#include "GkTess.h"

#include "GkFace.h"
#include "GkPolygonOutputCallback.h"
#include "GkVertex.h"
#include "gkos_error.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#define GK_TESS_REPORT(code) gkos_ErrorMessage((long)(code), "GkTess", __LINE__, (unsigned short const*)0)

namespace {

double my_largest_coordinate(const GkVector3d& p)
{
    return std::max(std::fabs(p.x), std::max(std::fabs(p.y), std::fabs(p.z)));
}

// The unit normal of a triangle from its indexed points, following its
// corner order; 1001 without a report for a sliver.
long my_compute_polygon_normal(const unsigned long corners[3], const GkTA<GkVector3d>& points,
                               const std::vector<unsigned long>& index, GkVector3d& normal)
{
    const GkVector3d &P0 = points[index[corners[0]]], &P1 = points[index[corners[1]]],
                     &P2 = points[index[corners[2]]];
    const double tol =
        1e-12 * (1.0 + my_largest_coordinate(P0) + my_largest_coordinate(P1) + my_largest_coordinate(P2));
    const GkVector3d a = P1 - P0, c = P2 - P1;
    if (a.LengthSquared() < tol * tol || c.LengthSquared() < tol * tol)
        return 1001;
    GkVector3d n = a * c;
    if (n.LengthSquared() < 1e-24)
        return 1001;
    long status = n.Unitize();
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    normal = n;
    return 1000;
}

} // namespace

long GkTess::OutputFaceWireframe(GkFace* face, GkPolygonOutputCallback& callback)
{
    GkTessSrfCache* cache = face ? GetFaceCache(face) : nullptr;
    if (!cache)
        return 1000;
    GkTessFaceMesh* mesh = cache->m_pMesh;
    if (!mesh) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    const std::vector<unsigned long>& tri = mesh->m_triangles;
    const unsigned long nt = (unsigned long)tri.size() / 3;
    const unsigned long nc = (unsigned long)mesh->m_points.size();
    for (unsigned long c : tri)
        if (c >= nc) {
            GK_TESS_REPORT(1001);
            return 1001;
        }

    // Corners in two passes over the triangles: first those on the face's
    // boundary, with a B-rep vertex's own point where there is one, then the
    // inner ones, as the surface gives them.
    const unsigned long none = ~0ul;
    std::vector<unsigned long> index(nc, none);
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (int pass = 0; pass < 2; ++pass)
        for (unsigned long c : tri) {
            if (index[c] != none)
                continue;
            const int onBoundary = c < mesh->m_boundary.size() && mesh->m_boundary[c];
            if (onBoundary != (pass == 0))
                continue;
            GkVertex* vertex = c < mesh->m_vertices.size() ? mesh->m_vertices[c] : nullptr;
            index[c] = points.GetSize();
            points.Add(vertex ? vertex->GetPoint() : mesh->m_points[c]);
        }
    const long type = (long)callback.GetOutputType();
    if (type < GK_POLYOUT_WIREFRAME || type > GK_POLYOUT_WIREFRAME_10) {
        GK_TESS_REPORT(1001);
        return 1001;
    }

    // The triangle and side across each side: side k of triangle t runs
    // from its corner k to corner k + 1.
    std::map<std::pair<unsigned long, unsigned long>, unsigned long> sideOf;
    for (unsigned long t = 0; t < nt; ++t)
        for (int k = 0; k < 3; ++k)
            sideOf[{tri[3 * t + k], tri[3 * t + (k + 1) % 3]}] = 3 * t + (unsigned long)k;
    auto partner = [&](unsigned long side) -> long {
        const unsigned long t = side / 3, k = side % 3;
        auto it = sideOf.find({tri[3 * t + (k + 1) % 3], tri[3 * t + k]});
        return it == sideOf.end() ? -1 : (long)it->second;
    };
    // A triangle's own normal, or that of the triangle across the next side
    // (or the one after) when it is a sliver.
    auto normalOf = [&](unsigned long side, GkVector3d& normal) -> long {
        const unsigned long t = side / 3;
        if (my_compute_polygon_normal(&tri[3 * t], points, index, normal) == 1000)
            return 1000;
        long across = partner(3 * t + (side % 3 + 1) % 3);
        if (across < 0)
            across = partner(3 * t + (side % 3 + 2) % 3);
        if (across < 0)
            return 1001;
        return my_compute_polygon_normal(&tri[3 * ((unsigned long)across / 3)], points, index, normal);
    };

    std::vector<char> done(tri.size(), 0);
    GkTA<unsigned long> pairs(0, nullptr, 0);
    for (unsigned long side = 0; side < tri.size(); ++side) {
        if (done[side])
            continue;
        done[side] = 1;
        const long other = partner(side);
        if (other >= 0) {
            done[(size_t)other] = 1;
            if (type == GK_POLYOUT_WIREFRAME_9)
                continue;
            if (type == GK_POLYOUT_WIREFRAME_8 || type == GK_POLYOUT_WIREFRAME_10) {
                GkVector3d NP, NR;
                if (normalOf(side, NP) != 1000 || normalOf((unsigned long)other, NR) != 1000)
                    continue;
                if (type == GK_POLYOUT_WIREFRAME_8 && (NP - NR).LengthSquared() < 1e-12)
                    continue;
                if (type == GK_POLYOUT_WIREFRAME_10) {
                    const GkVector3d d = callback.GetViewDirection(points[index[tri[side]]]);
                    if (d.Dot(NP) * d.Dot(NR) > -1e-12)
                        continue;
                }
            }
        }
        const unsigned long t = side / 3, k = side % 3;
        pairs.Add(index[tri[3 * t + k]]);
        pairs.Add(index[tri[3 * t + (k + 1) % 3]]);
    }
    long status = callback.OutputFaceWireframe(face, pairs, points);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    return 1000;
}
