// Mass properties of a polygon model: sums over its triangles.

#include "GkPoly.h"

#include "gkos_error.h"

#include <cmath>
#include <set>

#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

// Twice the face's area along its normal, summed over its loops.
GkVector3d my_area_vector(GkPolyFace* face)
{
    GkVector3d sum(0.0, 0.0, 0.0);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    face->GetPolyEdges(edges);
    for (unsigned long k = 0; k < edges.GetSize(); ++k)
        sum = sum + edges[k]->GetStartPoint() * edges[k]->GetEndPoint();
    return sum;
}

} // namespace

long GkPolyBrep::ComputeProperties(const GkVector3d& reference, double& area, double& volume, GkVector3d& centroid,
                                   GkVector3d* moments, double thickness) const
{
    area = 0.0;
    volume = 0.0;
    centroid.Set(0.0, 0.0, 0.0);
    if (moments)
        for (int i = 0; i < 6; ++i)
            moments[i].Set(0.0, 0.0, 0.0);
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    GetPolyFaces(faces);
    std::set<GkPolyFace*> slivers;
    // Only the faces are split; the model's shape stays as it is.
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        if (faces[i]->IsTriangle())
            continue;
        GkTA<GkPolyFace*> made(0, nullptr, 0);
        if (faces[i]->TriangulatePlanar(made) == 1000)
            continue;
        made.ReSet();
        long status = faces[i]->TriangulateSimple(made);
        if (status == 1000)
            continue;
        // A sliver whose corners all lie on one line (a mesh's zero-area
        // triangle after sewing put the vertices of its neighbours on its
        // sides) has no triangulation, and no area or volume to add.
        if (my_area_vector(faces[i]).Length() <= faces[i]->GetTolerance() * faces[i]->GetTolerance()) {
            slivers.insert(faces[i]);
            continue;
        }
        GK_POLY_REPORT(status);
        return status;
    }
    faces.ReSet();
    GetPolyFaces(faces);
    GkVector3d first(0.0, 0.0, 0.0);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        if (slivers.count(faces[i]))
            continue;
        double a = 0.0, v = 0.0;
        GkVector3d m;
        GkVector3d second[6];
        long status = faces[i]->ComputeProperties(reference, a, v, m, second, thickness);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        area += a;
        volume += v;
        first = first + m;
        if (moments)
            for (int k = 0; k < 6; ++k)
                moments[k] = moments[k] + second[k];
    }
    if (std::fabs(volume) < 1e-12) {
        centroid = first;
        GK_POLY_REPORT(1001);
        return 1001;
    }
    centroid = (1.0 / volume) * first;
    return 1000;
}
