#ifndef BOOLEANFIXTURES_H
#define BOOLEANFIXTURES_H

// Small solids for the boolean tests: axis-aligned boxes anywhere.

#include "support/GkSolidFixtures.h"
#include "support/GkTopoBuilder.h"

#include "GkAxis2Placement.h"
#include "GkEdge.h"
#include "GkSphere.h"
#include "GkFace.h"
#include "GkMerge.h"
#include "GkVertex.h"

namespace gktest {

// The box [c, c + s] (side lengths per axis) as a solid with outward normals.
inline GkBrep* Box(GkContext const& context, GkVector3d const& c, GkVector3d const& s)
{
    TopoImageSpec spec;
    spec.solid = 1;
    for (int i = 0; i < 8; ++i)
        spec.points.push_back(c + GkVector3d(s.x * (i & 1), s.y * ((i >> 1) & 1), s.z * ((i >> 2) & 1)));
    std::vector<std::vector<int>> const faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto const& f : faces)
        AddRingEdges(context, spec, f);
    for (auto const& f : faces)
        spec.faces.push_back(PlanarFace(context, spec, f));
    return BuildBrep(context, spec);
}

// The cube [c, c + s]^3.
inline GkBrep* AxisBox(GkContext const& context, GkVector3d const& c, double s)
{
    return box(context, c + GkVector3d(0.5 * s, 0.5 * s, 0.5 * s), s);
}

// A slab [0, k]^2 x [0, 1] with k x k square studs of side 0.5 and height
// 0.5 on its top, one per unit cell, centred; 5 k^2 + 6 faces. Shifted by c.
inline GkBrep* StudBlock(GkContext const& context, GkVector3d const& c, int k)
{
    TopoImageSpec spec;
    spec.solid = 1;
    const double s = (double)k;
    for (int i = 0; i < 8; ++i)
        spec.points.push_back(c + GkVector3d(s * (i & 1), s * ((i >> 1) & 1), (double)((i >> 2) & 1)));
    std::vector<std::vector<int>> const slab = {{0, 2, 3, 1}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<std::vector<int>> holes;
    std::vector<std::vector<int>> studFaces;
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j < k; ++j) {
            const int base = (int)spec.points.size();
            const double x = i + 0.25, y = j + 0.25;
            for (double z : {1.0, 1.5}) {
                spec.points.push_back(c + GkVector3d(x, y, z));
                spec.points.push_back(c + GkVector3d(x + 0.5, y, z));
                spec.points.push_back(c + GkVector3d(x + 0.5, y + 0.5, z));
                spec.points.push_back(c + GkVector3d(x, y + 0.5, z));
            }
            const int b0 = base, b1 = base + 1, b2 = base + 2, b3 = base + 3;
            const int t0 = base + 4, t1 = base + 5, t2 = base + 6, t3 = base + 7;
            holes.push_back({b0, b3, b2, b1}); // clockwise seen from above
            studFaces.push_back({b0, b1, t1, t0});
            studFaces.push_back({b1, b2, t2, t1});
            studFaces.push_back({b2, b3, t3, t2});
            studFaces.push_back({b3, b0, t0, t3});
            studFaces.push_back({t0, t1, t2, t3});
        }
    }
    for (auto const& f : slab)
        AddRingEdges(context, spec, f);
    AddRingEdges(context, spec, {4, 5, 7, 6});
    for (auto const& h : holes)
        AddRingEdges(context, spec, h);
    for (auto const& f : studFaces)
        AddRingEdges(context, spec, f);
    for (auto const& f : slab)
        spec.faces.push_back(PlanarFace(context, spec, f));
    spec.faces.push_back(PlanarFace(context, spec, {4, 5, 7, 6}, holes));
    for (auto const& f : studFaces)
        spec.faces.push_back(PlanarFace(context, spec, f));
    return BuildBrep(context, spec);
}

// The solid ball of radius r about c: one face on the whole sphere, whose
// poles collapse, bounded by its seam, the meridian in the x-z plane on the
// side of +x, used both ways; 1 face, 1 edge, 2 vertices at the poles.
inline GkBrep* Ball(GkContext const& context, GkVector3d const& c, double r)
{
    TopoImageSpec spec;
    spec.solid = 1;
    spec.points = {c + GkVector3d(0, 0, -r), c + GkVector3d(0, 0, r)};
    GkAxis2Placement meridian;
    meridian.SetCanonical(c, GkVector3d(0, 0, -1), GkVector3d(1, 0, 0));
    GkBSplineCurve* seam = nullptr;
    GkBSplineCurve::CreateCircleSegment(context, 3, meridian, r, 0.0, 180.0, (GkNurbCircleParam)0, seam);
    if (!seam)
        return nullptr;
    spec.edges.push_back({0, 1, seam});
    TopoFaceSpec face;
    face.surface = new (context) GkSphere(c, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                          GkExtent2d(GkVector2d(0, -90), GkVector2d(360, 90)), r, 0, 0, 0);
    GkExtent2d const d = face.surface->GetNaturalUVDomain();
    face.domain = d;
    face.loops.push_back({{0, 1, GkVector2d(d.m_vMax.x, d.m_vMin.y), GkVector2d(d.m_vMax.x, d.m_vMax.y)},
                          {0, 0, GkVector2d(d.m_vMin.x, d.m_vMin.y), GkVector2d(d.m_vMin.x, d.m_vMax.y)}});
    spec.faces.push_back(face);
    return BuildBrep(context, spec);
}

// The plate [0, k]^2 x [0, 0.5] drilled through by k x k round holes of
// radius r, one in the middle of each unit cell: the cylinders (from z = -0.5
// to 1) subtracted one at a time, row by row. The plate is left in `plate`
// (null when it could not be built); the status of the first boolean that
// fails, or 1000.
inline long DrilledPlate(GkContext const& context, int k, double r, double tolerance, GkBrep*& plate)
{
    plate = Box(context, GkVector3d(0, 0, 0), GkVector3d(k, k, 0.5));
    if (!plate)
        return 1006;
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j < k; ++j) {
            GkBrep* drill = cylinder(context, GkVector3d(i + 0.5, j + 0.5, -0.5), r, 1.5);
            if (!drill)
                return 1006;
            GkBrep* result = nullptr;
            long status = 1001;
            {
                GkMerge engine(context, plate, drill, tolerance, 0.3490658503988659);
                status = engine.ManifoldBoolean(GK_BOOLEAN_SUBTRACTION, result);
            }
            if (status != 1000) {
                delete drill; // a refused boolean leaves the drill with the caller
                return status;
            }
        }
    }
    return 1000;
}

// A lamina B-rep of one planar quadrilateral (corners counter-clockwise
// around its normal).
inline GkBrep* LaminaQuad(GkContext const& context, std::vector<GkVector3d> const& corners)
{
    TopoImageSpec spec;
    spec.points = corners;
    AddRingEdges(context, spec, {0, 1, 2, 3});
    spec.faces.push_back(PlanarFace(context, spec, {0, 1, 2, 3}));
    return BuildBrep(context, spec);
}

inline GkVertex* VertexAt(GkContext const& context, GkBrep* brep, GkVector3d const& p)
{
    GkTA<GkVertex*> vs(context);
    brep->GetVertices(vs);
    for (unsigned long i = 0; i < vs.GetSize(); ++i)
        if (vs[i]->GetPoint().DistanceBetween(p) < 1e-9)
            return vs[i];
    return nullptr;
}

// The edge between two corner points, either way round.
inline GkEdge* EdgeBetween(GkContext const& context, GkBrep* brep, GkVector3d const& p, GkVector3d const& q)
{
    GkVertex* a = VertexAt(context, brep, p);
    GkVertex* b = VertexAt(context, brep, q);
    GkTA<GkEdge*> es(context);
    brep->GetEdges(es);
    for (unsigned long i = 0; i < es.GetSize(); ++i) {
        GkVertex* s = es[i]->GetVertex();
        GkVertex* e = es[i]->GetOtherVertex(s);
        if ((s == a && e == b) || (s == b && e == a))
            return es[i];
    }
    return nullptr;
}

// The element counts of a B-rep.
struct BrepCounts {
    unsigned long vertices, edges, faces;
    long Euler() const { return (long)vertices - (long)edges + (long)faces; }
};

inline BrepCounts CountOf(GkContext const& context, GkBrep* brep)
{
    GkTA<GkVertex*> v(context);
    GkTA<GkEdge*> e(context);
    GkTA<GkFace*> f(context);
    brep->GetVertices(v);
    brep->GetEdges(e);
    brep->GetFaces(f);
    return {v.GetSize(), e.GetSize(), f.GetSize()};
}

inline void SetVertexTolerances(GkContext const& context, GkBrep* brep, double tolerance)
{
    GkTA<GkVertex*> vs(context);
    brep->GetVertices(vs);
    for (unsigned long i = 0; i < vs.GetSize(); ++i)
        vs[i]->SetTolerance(tolerance, 0);
}

} // namespace gktest

#endif
