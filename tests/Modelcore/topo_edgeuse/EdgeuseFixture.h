/*
 * Rebuilds the builder's cylinder face on a ruled surface between its two circle edges, then
 * rewrites the face's domain and trim loop to match that surface's own parameter range.
 */
#ifndef EDGEUSEFIXTURE_H
#define EDGEUSEFIXTURE_H

// The open cylinder of the topology builder on a B-spline surface: u runs
// round the circles (closed, seam at (1, 0, z)), v from z = 0 to z = 1.

#include "support/GkTopoBuilder.h"

#include "GkBSplineSurface.h"

namespace gktest {

inline TopoImageSpec SplineCylinderSpec(GkContext const& context)
{
    TopoImageSpec spec = CylinderFaceSpec(context);
    TopoFaceSpec& face = spec.faces[0];
    GkBSplineSurface* ruled = nullptr;
    // Each pass first frees the candidate the previous one rejected.
    for (GkSurfParamType direction : {0L, 1L}) {
        delete ruled;
        ruled = nullptr;
        if (GkBSplineSurface::CreateRuledSurface(context, *static_cast<GkBSplineCurve*>(spec.edges[0].curve),
                                                 *static_cast<GkBSplineCurve*>(spec.edges[1].curve), direction,
                                                 ruled) != 1000 ||
            !ruled)
            continue;
        GkExtent2d const d = ruled->GetNaturalUVDomain();
        GkVector3d corner;
        // Min u, max v tells the directions apart: with u round the circles it is the top circle's
        // start, (1, 0, 1); with the parameters swapped it falls on the bottom circle, a unit
        // away.
        ruled->EvaluatePoint(GkVector2d(d.GetMin().x, d.GetMax().y), corner);
        if ((corner - GkVector3d(1, 0, 1)).Length() < 1e-9)
            break;
    }
    delete face.surface;
    face.surface = ruled;
    GkExtent2d const d = ruled->GetNaturalUVDomain();
    double const u0 = d.GetMin().x, u1 = d.GetMax().x, v0 = d.GetMin().y, v1 = d.GetMax().y;
    face.domain = d;
    // The seam, edge 2, bounds the loop twice, at u1 and u0. Entries flagged 0 are walked
    // backwards, yet their uv ends stay in the edge's own direction.
    face.loops[0] = {{0, 1, GkVector2d(u0, v0), GkVector2d(u1, v0)},
                     {2, 1, GkVector2d(u1, v0), GkVector2d(u1, v1)},
                     {1, 0, GkVector2d(u0, v1), GkVector2d(u1, v1)},
                     {2, 0, GkVector2d(u0, v0), GkVector2d(u0, v1)}};
    return spec;
}

} // namespace gktest

#endif
