#ifndef GKSOLIDFIXTURES_H
#define GKSOLIDFIXTURES_H

// Small solids and loose faces for the solver, classification, sewing and
// boolean tests, built through the indexed image (GkTopoBuilder.h). Every
// builder takes the context first and returns a B-rep the caller deletes, or
// null when the build fails.
//
// box(c, s) is the axis-aligned cube of side s CENTRED at c: box((0,0,0), 2)
// spans [-1, 1]^3, so from (0,0,3) its top face z = 1 lies 2.0 away, and two
// boxes of side 2 at (0,0,0) and (1,1,1) overlap in the unit cube [0, 1]^3.

#include "support/GkTopoBuilder.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBSplineSurface.h"
#include "GkBrepData.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkVector3d.h"

#include <map>
#include <utility>
#include <vector>

namespace gktest {

// The cube of side s centred at c: 6 faces, 12 edges, 8 vertices, one solid
// region; outward face normals.
inline GkBrep* box(GkContext const& context, GkVector3d const& c, double s)
{
    TopoImageSpec spec = UnitBoxSpec(context, s, c - GkVector3d(0.5 * s, 0.5 * s, 0.5 * s));
    return BuildBrep(context, spec);
}

// Makes the trim curve of an edgeuse record of the image the circle
// centre + r (cos t a + sin t b), t from 0 to 360 degrees, in UV.
inline void SetCircleTrim(GkContext const& context, GkBrepData* image, unsigned long record, GkVector2d const& centre,
                          double r, GkVector2d const& a, GkVector2d const& b)
{
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(centre.x, centre.y, 0), GkVector3d(a.x, a.y, 0), GkVector3d(b.x, b.y, 0));
    GkBSplineCurve* circle = nullptr;
    GkBSplineCurve::CreateCircleSegment(context, 2, placement, r, 0.0, 360.0, (GkNurbCircleParam)0, circle);
    GkEUData& use = (*image->m_pEdgeuses)[record];
    if (use.m_ulUVCurve != GK_BREPDATA_NONE) {
        delete (*image->m_pUVCurves)[use.m_ulUVCurve];
        (*image->m_pUVCurves)[use.m_ulUVCurve] = circle;
    } else {
        use.m_ulUVCurve = image->m_pUVCurves->Add(circle);
    }
}

// The solid cylinder of radius r about the z axis through c, from c.z to
// c.z + h: a side face closed over its seam and two planar caps; 3 faces, 3
// edges (two circles and the seam), 2 vertices at c + (r, 0, 0) and
// c + (r, 0, h). With unbounded set, the faces stand on surfaces of the
// exchange formats' unbounded extent instead, as imported solids do: the
// cylinder a million long each way, the caps on canonical planes. A
// tolerance above zero is the one the solid is built with, as a file gives
// it; with none the build takes 1e-5 of the largest coordinate, which far
// from the origin outgrows the solid itself.
inline GkBrep* cylinder(GkContext const& context, GkVector3d const& c, double r, double h, int unbounded = 0,
                        double tolerance = 0.0)
{
    TopoImageSpec spec;
    spec.solid = 1;
    spec.tolerance = tolerance;
    spec.points = {c + GkVector3d(r, 0, 0), c + GkVector3d(r, 0, h)};
    GkAxis2Placement base;
    base.SetCanonical(c, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkAxis2Placement lid;
    lid.SetCanonical(c + GkVector3d(0, 0, h), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* bottom = nullptr;
    GkBSplineCurve* top = nullptr;
    GkBSplineCurve::CreateCircleSegment(context, 3, base, r, 0.0, 360.0, (GkNurbCircleParam)0, bottom);
    GkBSplineCurve::CreateCircleSegment(context, 3, lid, r, 0.0, 360.0, (GkNurbCircleParam)0, top);
    spec.edges.push_back({0, 0, bottom});                                        // 0
    spec.edges.push_back({1, 1, top});                                           // 1
    spec.edges.push_back({0, 1, Line(context, spec.points[0], spec.points[1])}); // 2, the seam
    TopoFaceSpec side;
    // Bounded to the solid's height: the surface solvers work on the natural
    // domain, and an unbounded one makes patches millions of units tall.
    side.surface = unbounded ? new (context) GkCylinder(c, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), r, 0, 0)
                             : new (context) GkCylinder(c, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), r, 0.0, 360.0, h, 0, 0, 0);
    GkExtent2d const natural = side.surface->GetNaturalUVDomain();
    double const u0 = natural.GetMin().x;
    double const u1 = natural.GetMax().x;
    side.domain = GkExtent2d(GkVector2d(u0, 0.0), GkVector2d(u1, h));
    side.loops.push_back({{0, 1, GkVector2d(u0, 0), GkVector2d(u1, 0)},
                          {2, 1, GkVector2d(u1, 0), GkVector2d(u1, h)},
                          {1, 0, GkVector2d(u0, h), GkVector2d(u1, h)},
                          {2, 0, GkVector2d(u0, 0), GkVector2d(u0, h)}});
    spec.faces.push_back(side);
    GkExtent2d const disc(GkVector2d(-r, -r), GkVector2d(r, r));
    // The lid faces +z and runs along its circle; the base faces -z (its
    // plane's v runs along -y) and runs against its circle.
    TopoFaceSpec cap;
    cap.surface = Plane(context, c + GkVector3d(0, 0, h), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), disc);
    cap.domain = disc;
    cap.loops.push_back({{1, 1, GkVector2d(r, 0), GkVector2d(r, 0)}});
    spec.faces.push_back(cap);
    TopoFaceSpec floor;
    floor.surface = Plane(context, c, GkVector3d(1, 0, 0), GkVector3d(0, -1, 0), disc);
    floor.domain = disc;
    floor.loops.push_back({{0, 0, GkVector2d(r, 0), GkVector2d(r, 0)}});
    spec.faces.push_back(floor);
    if (unbounded) {
        for (size_t f = 1; f < spec.faces.size(); ++f) {
            GkPlane* cut = static_cast<GkPlane*>(spec.faces[f].surface);
            GkPlane* plane = nullptr;
            GkPlane::CreateCanonical(context, *cut->GetPosition(), plane);
            delete cut;
            spec.faces[f].surface = plane;
        }
    }

    GkBrepData* image = MakeImage(context, spec);
    // The caps' trim curves are the circles in their planes' UV, in the
    // direction of the edge: the lid's v is y, the base's v is -y.
    unsigned long const nuses = image->m_pEdgeuses->GetSize();
    SetCircleTrim(context, image, nuses - 2, GkVector2d(0, 0), r, GkVector2d(1, 0), GkVector2d(0, 1));
    SetCircleTrim(context, image, nuses - 1, GkVector2d(0, 0), r, GkVector2d(1, 0), GkVector2d(0, -1));
    return BuildFromImage(context, image);
}

// The cube of side 2 centred at the origin with a round hole of radius r
// (below 1) through it along z: the four sides, the top and bottom faces
// with a circular hole each, and the hole's wall facing the axis; 7 faces,
// 15 edges (12 of the cube, two circles and the wall's seam), 10 vertices
// (the circles' at (r, 0, +-1)). A point (x, y, z) is inside when
// max(|x|, |y|, |z|) < 1 and x^2 + y^2 > r^2. With wide above zero, the
// cube's faces lie on planes that reach wide each way from the faces' first
// corners, as an imported solid's faces often do.
inline GkBrep* box_minus_cylinder(GkContext const& context, double r, double wide = 0.0)
{
    TopoImageSpec spec = UnitBoxSpec(context, 2.0, GkVector3d(-1, -1, -1));
    for (size_t f = 0; wide > 0.0 && f < spec.faces.size(); ++f) {
        GkPlane* cut = static_cast<GkPlane*>(spec.faces[f].surface);
        GkAxis2Placement const& at = *cut->GetPosition();
        GkPlane* plane = Plane(context, at.GetOrigin(), at.GetXAxis(), at.GetYAxis(),
                               GkExtent2d(GkVector2d(-wide, -wide), GkVector2d(wide, wide)));
        delete cut;
        spec.faces[f].surface = plane;
    }
    int const low = (int)spec.points.size();
    spec.points.push_back(GkVector3d(r, 0, -1));
    spec.points.push_back(GkVector3d(r, 0, 1));
    GkAxis2Placement base;
    base.SetCanonical(GkVector3d(0, 0, -1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkAxis2Placement lid;
    lid.SetCanonical(GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* bottom = nullptr;
    GkBSplineCurve* top = nullptr;
    GkBSplineCurve::CreateCircleSegment(context, 3, base, r, 0.0, 360.0, (GkNurbCircleParam)0, bottom);
    GkBSplineCurve::CreateCircleSegment(context, 3, lid, r, 0.0, 360.0, (GkNurbCircleParam)0, top);
    int const eBottom = (int)spec.edges.size();
    int const eTop = eBottom + 1;
    int const eSeam = eBottom + 2;
    spec.edges.push_back({low, low, bottom});
    spec.edges.push_back({low + 1, low + 1, top});
    spec.edges.push_back({low, low + 1, Line(context, spec.points[low], spec.points[low + 1])});
    // The cube's bottom (face 0, facing -z) and top (face 1) get their
    // holes, clockwise seen from outside; their planes map (x, y) to
    // (y + 1, x + 1) and (x + 1, y + 1).
    spec.faces[0].loops.push_back({{eBottom, 1, GkVector2d(1, 1 + r), GkVector2d(1, 1 + r)}});
    spec.faces[1].loops.push_back({{eTop, 0, GkVector2d(1 + r, 1), GkVector2d(1 + r, 1)}});
    // The wall with u along the height and v around: its normal faces the
    // axis, out of the solid.
    TopoFaceSpec wall;
    wall.surface = new (context)
        GkCylinder(GkVector3d(0, 0, -1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), r, 0.0, 360.0, 2.0, 1, 0, 0);
    wall.domain = wall.surface->GetNaturalUVDomain();
    double const u0 = wall.domain.GetMin().x, u1 = wall.domain.GetMax().x;
    double const v0 = wall.domain.GetMin().y, v1 = wall.domain.GetMax().y;
    wall.loops.push_back({{eSeam, 1, GkVector2d(u0, v0), GkVector2d(u1, v0)},
                          {eTop, 1, GkVector2d(u1, v0), GkVector2d(u1, v1)},
                          {eSeam, 0, GkVector2d(u0, v1), GkVector2d(u1, v1)},
                          {eBottom, 0, GkVector2d(u0, v0), GkVector2d(u0, v1)}});
    spec.faces.push_back(wall);
    GkBrepData* image = MakeImage(context, spec);
    // The hole loops are the last loops of faces 0 and 1; the circles
    // (r cos t, r sin t) lie at (1, 1) + r (sin t, cos t) and (1, 1) + r (cos t, sin t).
    for (int f = 0; f < 2; ++f) {
        GkFaceData const& face = (*image->m_pFaces)[f];
        GkLoopData const& hole = (*image->m_pLoops)[face.m_ulFirstLoop + face.m_ulLoopCount - 1];
        SetCircleTrim(context, image, hole.m_ulFirstEdgeuse, GkVector2d(1, 1), r,
                      f == 0 ? GkVector2d(0, 1) : GkVector2d(1, 0), f == 0 ? GkVector2d(1, 0) : GkVector2d(0, 1));
    }
    return BuildFromImage(context, image);
}

// The cube of side s centred at c taken apart: six faces, each with its own
// four edges and four vertices (24 edges, 24 vertices), as one lamina shell of
// the infinite region; sewing closes it into box(c, s).
inline GkBrep* exploded_box(GkContext const& context, GkVector3d const& c, double s)
{
    TopoImageSpec whole = UnitBoxSpec(context, s, c - GkVector3d(0.5 * s, 0.5 * s, 0.5 * s));
    std::vector<GkVector3d> const corners = whole.points;
    FreeSpec(whole);
    std::vector<std::vector<int>> const faces = {
        {0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5},
    };
    TopoImageSpec spec;
    std::vector<std::vector<int>> rings;
    for (auto const& f : faces) {
        std::vector<int> ring;
        for (int v : f) {
            ring.push_back((int)spec.points.size());
            spec.points.push_back(corners[v]);
        }
        AddRingEdges(context, spec, ring);
        rings.push_back(ring);
    }
    for (auto const& ring : rings)
        spec.faces.push_back(PlanarFace(context, spec, ring));
    return BuildBrep(context, spec);
}

// The description of the stud block: the slab [0, 2k+1]^2 x [0, 1] with k x k
// unit square studs [2i+1, 2i+2] x [2j+1, 2j+2] x [1, 2] on its top:
// 5k^2 + 6 faces (the slab's top face has k^2 holes), 12k^2 + 12 edges,
// 8k^2 + 8 vertices.
inline TopoImageSpec StudBlockSpec(GkContext const& context, int k)
{
    TopoImageSpec spec;
    spec.solid = 1;
    spec.withUVCurves = 1;
    double const w = 2.0 * k + 1.0;
    TopoEdgeIndex index;
    auto edgeOf = [&](int a, int b) {
        auto key = std::make_pair(std::min(a, b), std::max(a, b));
        if (index.find(key) == index.end())
            index[key] = AddLineEdge(context, spec, a, b);
    };
    auto ringEdges = [&](std::vector<int> const& ring) {
        for (size_t i = 0; i < ring.size(); ++i)
            edgeOf(ring[i], ring[(i + 1) % ring.size()]);
    };
    for (int i = 0; i < 8; ++i)
        spec.points.push_back(GkVector3d(w * (i & 1), w * ((i >> 1) & 1), (i >> 2) & 1));
    std::vector<std::vector<int>> slab = {
        {0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5},
    };
    std::vector<std::vector<int>> holes;
    std::vector<std::vector<int>> studFaces;
    for (int j = 0; j < k; ++j) {
        for (int i = 0; i < k; ++i) {
            double const x = 2.0 * i + 1.0;
            double const y = 2.0 * j + 1.0;
            int const b = (int)spec.points.size();
            double const xy[4][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
            for (int z = 1; z <= 2; ++z)
                for (int m = 0; m < 4; ++m)
                    spec.points.push_back(GkVector3d(xy[m][0], xy[m][1], z));
            holes.push_back({b, b + 3, b + 2, b + 1});
            for (int m = 0; m < 4; ++m)
                studFaces.push_back({b + m, b + (m + 1) % 4, b + 4 + (m + 1) % 4, b + 4 + m});
            studFaces.push_back({b + 4, b + 5, b + 6, b + 7});
        }
    }
    for (auto const& f : slab)
        ringEdges(f);
    for (auto const& f : studFaces)
        ringEdges(f);
    for (size_t f = 0; f < slab.size(); ++f)
        spec.faces.push_back(PlanarFace(context, spec, slab[f], f == 1 ? holes : std::vector<std::vector<int>>(),
                                        &index));
    for (auto const& f : studFaces)
        spec.faces.push_back(PlanarFace(context, spec, f, {}, &index));
    return spec;
}

// The stud block with k x k studs (5k^2 + 6 faces) as a solid.
inline GkBrep* stud_block(GkContext const& context, int k)
{
    TopoImageSpec spec = StudBlockSpec(context, k);
    return BuildBrep(context, spec);
}

// The stud block with k x k studs, every face with its own vertices and edges
// (each face a lamina shell of its own): what sewing puts back together.
inline GkBrep* exploded_stud_block(GkContext const& context, int k)
{
    TopoImageSpec whole = StudBlockSpec(context, k);
    TopoImageSpec spec;
    for (TopoFaceSpec const& face : whole.faces) {
        TopoFaceSpec loose;
        loose.surface = face.surface;
        loose.domain = face.domain;
        std::map<int, int> own;
        auto vertex = [&](int v) {
            auto found = own.find(v);
            if (found != own.end())
                return found->second;
            own[v] = (int)spec.points.size();
            spec.points.push_back(whole.points[(std::size_t)v]);
            return own[v];
        };
        for (auto const& loop : face.loops) {
            std::vector<TopoUseSpec> uses;
            for (TopoUseSpec use : loop) {
                TopoEdgeSpec const& edge = whole.edges[(std::size_t)use.edge];
                use.edge = AddLineEdge(context, spec, vertex(edge.start), vertex(edge.end));
                uses.push_back(use);
            }
            loose.loops.push_back(uses);
        }
        spec.faces.push_back(loose);
    }
    for (TopoEdgeSpec& e : whole.edges)
        delete e.curve;
    return BuildBrep(context, spec);
}

// A one-span patch of the given degree both ways over [0, 1]^2 from its
// (degree + 1)^2 poles, u running slowest (rational when weights are given);
// null when the kernel refuses it.
inline GkBSplineSurface* SingleSpanPatch(GkContext const& context, int degree, GkTA<GkVector3d> const& points,
                                         GkTA<double> const* weights = nullptr)
{
    GkTA<unsigned long> m(0, nullptr, 0);
    m.Add((unsigned long)degree + 1);
    m.Add((unsigned long)degree + 1);
    GkTA<double> knots(0, nullptr, 0);
    knots.Add(0.0);
    knots.Add(1.0);
    GkBSplineSurface* s = nullptr;
    GkBSplineSurface::CreateCanonical(context, degree, degree, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, knots,
                                      knots, GK_KNOT_TYPE_GENERAL, weights, nullptr, s);
    return s;
}

// The torus about the z axis with major radius R and minor radius r, as k by
// k exact rational biquadratic patches: face (i, j) spans the angles
// 360 i / k to 360 (i + 1) / k around the axis (u) and 360 j / k to
// 360 (j + 1) / k around the tube (v), both from the outer equator, over
// the domain [0, 1]^2; its normals face outwards. k^2 faces, 2 k^2 edges
// (the patches' iso curves), k^2 vertices; genus 1. k is at least 3.
inline GkBrep* bsplineTorus(GkContext const& context, int k, double R = 3.0, double r = 1.0)
{
    double const pi = 3.14159265358979323846;
    double const step = 2.0 * pi / k;
    double const w = std::cos(step / 2.0);
    auto angle = [&](int i, int c) { return step * (i + 0.5 * c); }; // c: 0, 1, 2 along the arc
    // The arc's control points at unit radius: the middle one on the
    // tangents' intersection, 1 / w out.
    auto arc = [&](int i, int c) {
        double a = angle(i, c), f = c == 1 ? 1.0 / w : 1.0;
        return GkVector2d(f * std::cos(a), f * std::sin(a));
    };
    TopoImageSpec spec;
    spec.solid = 1;
    auto vertex = [&](int i, int j) { return ((i % k + k) % k) * k + (j % k + k) % k; };
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            double u = step * i, v = step * j;
            spec.points.push_back(GkVector3d((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u),
                                             r * std::sin(v)));
        }
    std::vector<GkBSplineSurface*> patches;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            GkTA<GkVector3d> points(0, nullptr, 0);
            GkTA<double> weights(0, nullptr, 0);
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) {
                    GkVector2d cu = arc(i, a), cv = arc(j, b);
                    double x = R + r * cv.x;
                    points.Add(GkVector3d(x * cu.x, x * cu.y, r * cv.y));
                    weights.Add((a == 1 ? w : 1.0) * (b == 1 ? w : 1.0));
                }
            patches.push_back(SingleSpanPatch(context, 2, points, &weights));
        }
    auto patch = [&](int i, int j) { return patches[(size_t)vertex(i, j)]; };
    // Edge 2 (i k + j) runs along u at v = v_j from vertex (i, j) to (i + 1, j):
    // the v = 0 side of patch (i, j). Edge 2 (i k + j) + 1 runs along v at u =
    // u_i from vertex (i, j) to (i, j + 1): the u = 0 side of patch (i, j).
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            GkBSplineCurve* alongU = nullptr;
            GkBSplineCurve* alongV = nullptr;
            patch(i, j)->CreateIsoParametricCurve(context, 1, 0.0, 0.0, alongU, nullptr);
            patch(i, j)->CreateIsoParametricCurve(context, 0, 0.0, 0.0, alongV, nullptr);
            spec.edges.push_back({vertex(i, j), vertex(i + 1, j), alongU});
            spec.edges.push_back({vertex(i, j), vertex(i, j + 1), alongV});
        }
    auto edgeU = [&](int i, int j) { return 2 * vertex(i, j); };
    auto edgeV = [&](int i, int j) { return 2 * vertex(i, j) + 1; };
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            TopoFaceSpec face;
            face.surface = patch(i, j);
            face.domain = GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1));
            face.loops.push_back({{edgeU(i, j), 1, GkVector2d(0, 0), GkVector2d(1, 0)},
                                  {edgeV(i + 1, j), 1, GkVector2d(1, 0), GkVector2d(1, 1)},
                                  {edgeU(i, j + 1), 0, GkVector2d(0, 1), GkVector2d(1, 1)},
                                  {edgeV(i, j), 0, GkVector2d(0, 0), GkVector2d(0, 1)}});
            spec.faces.push_back(face);
        }
    return BuildBrep(context, spec);
}

// Gives each edgeuse of the box's first face a straight trim curve running
// against its loop, end to start, and lists the edgeuses and the new curves'
// starts (the old ends): a face whose meshing fails on its trims as given.
// False where the face has other than four edgeuses or a curve cannot be had.
inline bool ReverseFirstFaceTrims(GkContext const& context, GkBrep* brep, GkTA<GkEdgeuse*>& uses,
                                  std::vector<GkVector3d>& starts)
{
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    if (faces.GetSize() == 0)
        return false;
    faces[0]->GetUpwardFaceuse()->GetEdgeuses(uses);
    if (uses.GetSize() != 4)
        return false;
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkBSplineCurve* trim = uses[i]->GetUVTrimCurve();
        if (!trim)
            return false;
        GkExtent1d const I = trim->GetNaturalInterval();
        GkVector3d a, b;
        if (trim->EvaluatePoint(I.GetMin(), a) != 1000 || trim->EvaluatePoint(I.GetMax(), b) != 1000)
            return false;
        GkBSplineCurve* reversed = nullptr;
        if (GkBSplineCurve::CreateLineSegment(context, 2, b, a, reversed, 0) != 1000)
            return false;
        uses[i]->SetUVTrimCurve(reversed, 0.0);
        starts.push_back(b);
    }
    return true;
}

} // namespace gktest

#endif
