#ifndef GKLOOSEFACES_H
#define GKLOOSEFACES_H

// Planar faces that each come with their own vertices and edges, as sewing
// finds them.

#include "support/GkTopoBuilder.h"

#include <utility>
#include <vector>

namespace gktest {

using LooseRing = std::vector<GkVector3d>;

inline GkBrep* LooseFaces(GkContext const& ctx, std::vector<LooseRing> const& faces)
{
    TopoImageSpec spec;
    std::vector<std::vector<int>> rings;
    for (LooseRing const& corners : faces) {
        std::vector<int> ring;
        for (GkVector3d const& c : corners) {
            ring.push_back((int)spec.points.size());
            spec.points.push_back(c);
        }
        AddRingEdges(ctx, spec, ring);
        rings.push_back(ring);
    }
    for (auto const& ring : rings)
        spec.faces.push_back(PlanarFace(ctx, spec, ring));
    return BuildBrep(ctx, spec);
}

// The square [x0, x1] x [y0, y1] in z = 0, counter-clockwise unless reversed.
inline LooseRing Square(double x0, double y0, double x1, double y1, bool reversed = false)
{
    LooseRing r = {GkVector3d(x0, y0, 0), GkVector3d(x1, y0, 0), GkVector3d(x1, y1, 0), GkVector3d(x0, y1, 0)};
    if (reversed)
        std::swap(r[1], r[3]);
    return r;
}

} // namespace gktest

#endif
