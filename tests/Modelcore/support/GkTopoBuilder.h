#ifndef GKTOPOBUILDER_H
#define GKTOPOBUILDER_H

// Test-only construction of small B-reps: in-memory indexed images built from
// a plain description (vertices, edges with their curves, faces with their
// loops), and wire chains through the make operators. Also a recording
// attribute and a B-rep that records the notices it receives.

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkPlane.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkVertex.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace gktest {

// ---- description of an image -------------------------------------------------

struct TopoEdgeSpec {
    int start; // vertex at the curve interval's minimum
    int end;   // vertex at its maximum
    GkCurve* curve;
};

// One use of an edge in a loop: along the edge's curve or against it, with
// the UV points of the edge's start and end vertex on the face.
struct TopoUseSpec {
    int edge;
    int along;
    GkVector2d uvStart;
    GkVector2d uvEnd;
};

struct TopoFaceSpec {
    GkSurface* surface;
    GkExtent2d domain;
    std::vector<std::vector<TopoUseSpec>> loops; // the first is the outer loop
};

struct TopoImageSpec {
    std::vector<GkVector3d> points;
    std::vector<TopoEdgeSpec> edges;
    std::vector<TopoFaceSpec> faces;
    // Solid: every face's upward side faces the infinite region, the other
    // side a solid region. Otherwise both sides of every face form one
    // lamina shell of the infinite region.
    int solid = 0;
    double tolerance = 0.0;
    int withUVCurves = 1;
};

inline GkBSplineCurve* Line(GkContext const& context, GkVector3d const& a, GkVector3d const& b, unsigned long dim = 3)
{
    GkBSplineCurve* curve = nullptr;
    GkBSplineCurve::CreateLineSegment(context, dim, a, b, curve, 0);
    return curve;
}

// The rational quadratic from (0, 0, 1) to (1, 0, 1) whose middle pole
// (0.5, 0.5 + lift, 1) has the weight given: a quarter circle for weight
// sqrt(1/2) and no lift; null where it cannot be made.
inline GkBSplineCurve* LiftedArc(GkContext const& context, double lift, double weight)
{
    GkTA<GkVector3d> points(context);
    points.Add(GkVector3d(0, 0, 1));
    points.Add(GkVector3d(0.5, 0.5 + lift, 1));
    points.Add(GkVector3d(1, 0, 1));
    GkTA<double> weights(context), knots(context);
    GkTA<unsigned long> multiplicities(context);
    for (double v : {1.0, weight, 1.0})
        weights.Add(v);
    knots.Add(0.0);
    knots.Add(1.0);
    multiplicities.Add(3);
    multiplicities.Add(3);
    GkBSplineCurve* curve = nullptr;
    if (GkBSplineCurve::CreateCanonical(context, 3, 2, points, GK_BSPLINE_FORM_UNSPECIFIED, multiplicities, knots,
                                        GK_KNOT_TYPE_GENERAL, &weights, nullptr, curve) != 1000) {
        delete curve;
        return nullptr;
    }
    return curve;
}

// Adds an edge between two vertices as a straight line.
inline int AddLineEdge(GkContext const& context, TopoImageSpec& spec, int a, int b)
{
    spec.edges.push_back({a, b, Line(context, spec.points[a], spec.points[b])});
    return (int)spec.edges.size() - 1;
}

// A plane whose UV maps straight to its model points: P = origin + u x + v y.
inline GkPlane* Plane(GkContext const& context, GkVector3d const& origin, GkVector3d const& x, GkVector3d const& y,
                      GkExtent2d const& domain)
{
    return new (context) GkPlane(origin, x, y, GkVector2d(1.0, 1.0), domain);
}

// Fills an image from the description; the image owns the geometry.
inline GkBrepData* MakeImage(GkContext const& context, TopoImageSpec const& spec)
{
    GkBrepData* image = new (context) GkBrepData(0);
    image->m_dTolerance = spec.tolerance;
    for (GkVector3d const& p : spec.points) {
        GkVertexData v;
        v.m_Point = p;
        image->m_pVertices->Add(v);
    }
    for (TopoEdgeSpec const& e : spec.edges) {
        GkEdgeData record;
        record.m_Interval = e.curve->GetNaturalInterval();
        record.m_ul3DCurve = image->m_p3DCurves->Add(e.curve);
        record.m_ulStartVertex = (unsigned long)e.start;
        record.m_ulEndVertex = (unsigned long)e.end;
        record.m_lPrimaryEdgeuse = -1000000; // set below
        image->m_pEdges->Add(record);
    }
    // Faceuse shells.
    GkRegionData infinite;
    infinite.m_bVoid = 1;
    infinite.m_ulFirstShell = 0;
    infinite.m_ulShellCount = 1;
    image->m_pRegions->Add(infinite);
    unsigned long const nf = spec.faces.size();
    GkShellData outer;
    outer.m_ulKind = 0;
    outer.m_bFaceuseShell = 1;
    outer.m_ulFirstFaceuse = 0;
    outer.m_ulFaceuseCount = spec.solid ? nf : 2 * nf;
    image->m_pShells->Add(outer);
    for (unsigned long f = 0; f < nf; ++f) {
        GkFaceuseData up;
        up.m_ulFace = f;
        up.m_bOrientation = 1;
        image->m_pFaceuses->Add(up);
        if (!spec.solid) {
            GkFaceuseData down;
            down.m_ulFace = f;
            down.m_bOrientation = 0;
            image->m_pFaceuses->Add(down);
        }
    }
    if (spec.solid) {
        GkRegionData solid;
        solid.m_bVoid = 0;
        solid.m_ulFirstShell = 1;
        solid.m_ulShellCount = 1;
        image->m_pRegions->Add(solid);
        GkShellData inner;
        inner.m_ulKind = 0;
        inner.m_bFaceuseShell = 1;
        inner.m_ulFirstFaceuse = nf;
        inner.m_ulFaceuseCount = nf;
        image->m_pShells->Add(inner);
        for (unsigned long f = 0; f < nf; ++f) {
            GkFaceuseData down;
            down.m_ulFace = f;
            down.m_bOrientation = 0;
            image->m_pFaceuses->Add(down);
        }
    }
    // Faces, loops, edgeuse records.
    std::vector<std::vector<unsigned long>> recordsOfEdge(spec.edges.size());
    for (unsigned long f = 0; f < nf; ++f) {
        TopoFaceSpec const& face = spec.faces[f];
        GkFaceData record;
        record.m_ulSurface = image->m_pSurfaces->Add(face.surface);
        record.m_ulFirstLoop = image->m_pLoops->GetSize();
        record.m_ulLoopCount = face.loops.size();
        record.m_UVDomain = face.domain;
        image->m_pFaces->Add(record);
        for (std::vector<TopoUseSpec> const& loop : face.loops) {
            unsigned long const loopIndex = image->m_pLoops->GetSize();
            GkLoopData loopRecord;
            loopRecord.m_ulKind = 0;
            loopRecord.m_ulFirstEdgeuse = image->m_pEdgeuses->GetSize();
            loopRecord.m_ulEdgeuseCount = loop.size();
            image->m_pLoops->Add(loopRecord);
            for (TopoUseSpec const& use : loop) {
                GkEUData eu;
                eu.m_ulKind = 0;
                eu.m_ulEdge = (unsigned long)use.edge;
                eu.m_ulLoop = loopIndex;
                eu.m_bOrientation = use.along ? 1 : 0;
                eu.m_ulUVCurve = GK_BREPDATA_NONE;
                if (spec.withUVCurves) {
                    GkBSplineCurve* uv = nullptr;
                    GkVector3d const a(use.uvStart.x, use.uvStart.y, 0.0);
                    GkVector3d const b(use.uvEnd.x, use.uvEnd.y, 0.0);
                    GkBSplineCurve::CreateLineSegment(context, 2, a, b, uv, 0);
                    if (uv)
                        eu.m_ulUVCurve = image->m_pUVCurves->Add(uv);
                }
                recordsOfEdge[use.edge].push_back(image->m_pEdgeuses->GetSize());
                image->m_pEdgeuses->Add(eu);
            }
        }
    }
    // Radial rings: the first record's edgeuse is primary; pairs follow in
    // record order, each beginning with the use oriented like the primary.
    for (unsigned long e = 0; e < spec.edges.size(); ++e) {
        std::vector<unsigned long> const& records = recordsOfEdge[e];
        if (records.empty())
            continue;
        auto ref = [](unsigned long record, int mate) { return mate ? -(long)record - 1 : (long)record; };
        std::vector<long> ring;
        int const primaryAlong = (*image->m_pEdgeuses)[records[0]].m_bOrientation;
        for (unsigned long r : records) {
            int const along = (*image->m_pEdgeuses)[r].m_bOrientation;
            if (along == primaryAlong) {
                ring.push_back(ref(r, 0));
                ring.push_back(ref(r, 1));
            } else {
                ring.push_back(ref(r, 1));
                ring.push_back(ref(r, 0));
            }
        }
        for (size_t i = 0; i < ring.size(); ++i) {
            long const from = ring[i];
            long const to = ring[(i + 1) % ring.size()];
            GkEUData& record = (*image->m_pEdgeuses)[from >= 0 ? from : -from - 1];
            if (from >= 0)
                record.m_lNext = to;
            else
                record.m_lMateNext = to;
        }
        (*image->m_pEdges)[e].m_lPrimaryEdgeuse = ring[0];
    }
    return image;
}

// Builds a B-rep from an image, which it deletes; null when the build fails.
inline GkBrep* BuildFromImage(GkContext const& context, GkBrepData* image, long* status = nullptr)
{
    GkBrep* brep = new (context) GkBrep;
    GkTA<GkAttribute*> attributes(context);
    long const result = brep->MakeTopologyFromData(image, attributes, 0, 0);
    delete image;
    if (status)
        *status = result;
    if (result != 1000) {
        delete brep;
        return nullptr;
    }
    return brep;
}

// Builds a B-rep from the description; null when the build fails.
inline GkBrep* BuildBrep(GkContext const& context, TopoImageSpec const& spec, long* status = nullptr)
{
    return BuildFromImage(context, MakeImage(context, spec), status);
}

// A planar face over the corner points (counter-clockwise around the
// normal): its plane has the first corner as origin and the first side as x.
// An edge index (vertex pair, lower first, to edge) spares large builds the
// search through every edge.
typedef std::map<std::pair<int, int>, int> TopoEdgeIndex;

inline TopoFaceSpec PlanarFace(GkContext const& context, TopoImageSpec& spec, std::vector<int> const& corners,
                               std::vector<std::vector<int>> const& holes = {}, TopoEdgeIndex const* index = nullptr)
{
    GkVector3d const o = spec.points[corners[0]];
    GkVector3d x = spec.points[corners[1]] - o;
    x = (1.0 / x.Length()) * x;
    GkVector3d n(0.0, 0.0, 0.0);
    for (size_t i = 1; i + 1 < corners.size(); ++i)
        n = n + (spec.points[corners[i]] - o) * (spec.points[corners[i + 1]] - o);
    n = (1.0 / n.Length()) * n;
    GkVector3d const y = n * x;
    auto uvOf = [&](int v) {
        GkVector3d const d = spec.points[v] - o;
        return GkVector2d(d.Dot(x), d.Dot(y));
    };
    GkExtent2d domain;
    for (int v : corners) {
        GkVector2d const p = uvOf(v);
        domain = domain.GetMin().x > domain.GetMax().x ? GkExtent2d(p, p)
                                                        : GkExtent2d(GkVector2d(std::fmin(domain.GetMin().x, p.x),
                                                                                std::fmin(domain.GetMin().y, p.y)),
                                                                     GkVector2d(std::fmax(domain.GetMax().x, p.x),
                                                                                std::fmax(domain.GetMax().y, p.y)));
    }
    TopoFaceSpec face;
    face.surface = Plane(context, o, x, y, domain);
    face.domain = domain;
    std::vector<std::vector<int>> rings{corners};
    for (auto const& h : holes)
        rings.push_back(h);
    for (auto const& ring : rings) {
        std::vector<TopoUseSpec> loop;
        for (size_t i = 0; i < ring.size(); ++i) {
            int const a = ring[i];
            int const b = ring[(i + 1) % ring.size()];
            int edge = -1;
            int along = 1;
            if (index) {
                auto found = index->find(std::make_pair(std::min(a, b), std::max(a, b)));
                if (found != index->end()) {
                    edge = found->second;
                    along = spec.edges[edge].start == a;
                }
            }
            for (size_t k = 0; k < spec.edges.size() && edge < 0 && !index; ++k) {
                if (spec.edges[k].start == a && spec.edges[k].end == b)
                    edge = (int)k;
                else if (spec.edges[k].start == b && spec.edges[k].end == a) {
                    edge = (int)k;
                    along = 0;
                }
            }
            TopoUseSpec use;
            use.edge = edge;
            use.along = along;
            use.uvStart = along ? uvOf(a) : uvOf(b);
            use.uvEnd = along ? uvOf(b) : uvOf(a);
            loop.push_back(use);
        }
        face.loops.push_back(loop);
    }
    return face;
}

// Edges for every side of the rings that has none yet.
inline void AddRingEdges(GkContext const& context, TopoImageSpec& spec, std::vector<int> const& ring)
{
    for (size_t i = 0; i < ring.size(); ++i) {
        int const a = ring[i];
        int const b = ring[(i + 1) % ring.size()];
        bool exists = false;
        for (TopoEdgeSpec const& e : spec.edges)
            exists = exists || (e.start == a && e.end == b) || (e.start == b && e.end == a);
        if (!exists)
            AddLineEdge(context, spec, a, b);
    }
}

// ---- the shapes --------------------------------------------------------------

// The unit box [0,1]^3: 6 faces with outward normals, 12 edges, 8 vertices.
// A size and a minimum corner make it any axis-aligned cube.
inline TopoImageSpec UnitBoxSpec(GkContext const& context, double size = 1.0,
                                 GkVector3d const& corner = GkVector3d(0, 0, 0))
{
    TopoImageSpec spec;
    spec.solid = 1;
    for (int i = 0; i < 8; ++i)
        spec.points.push_back(corner +
                              GkVector3d(size * (i & 1), size * ((i >> 1) & 1), size * ((i >> 2) & 1)));
    // Corners counter-clockwise seen from outside.
    std::vector<std::vector<int>> const faces = {
        {0, 2, 3, 1}, // z = 0, normal -z
        {4, 5, 7, 6}, // z = 1, normal +z (the top)
        {0, 1, 5, 4}, // y = 0
        {2, 6, 7, 3}, // y = 1
        {0, 4, 6, 2}, // x = 0
        {1, 3, 7, 5}, // x = 1
    };
    for (auto const& f : faces)
        AddRingEdges(context, spec, f);
    for (auto const& f : faces)
        spec.faces.push_back(PlanarFace(context, spec, f));
    return spec;
}

// A lamina unit square in z = 0.
inline TopoImageSpec LaminaSquareSpec(GkContext const& context)
{
    TopoImageSpec spec;
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)};
    AddRingEdges(context, spec, {0, 1, 2, 3});
    spec.faces.push_back(PlanarFace(context, spec, {0, 1, 2, 3}));
    return spec;
}

// A lamina plate [0,3]^2 with the square hole [1,2]^2.
inline TopoImageSpec FaceWithHoleSpec(GkContext const& context)
{
    TopoImageSpec spec;
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(3, 0, 0), GkVector3d(3, 3, 0), GkVector3d(0, 3, 0),
                   GkVector3d(1, 1, 0), GkVector3d(2, 1, 0), GkVector3d(2, 2, 0), GkVector3d(1, 2, 0)};
    AddRingEdges(context, spec, {0, 1, 2, 3});
    AddRingEdges(context, spec, {4, 7, 6, 5});
    spec.faces.push_back(PlanarFace(context, spec, {0, 1, 2, 3}, {{4, 7, 6, 5}}));
    return spec;
}

// An L-shaped prism: the L of the unit squares (0,0), (1,0), (0,1), height 1.
inline TopoImageSpec LBlockSpec(GkContext const& context)
{
    TopoImageSpec spec;
    spec.solid = 1;
    double const xy[6][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    for (int z = 0; z < 2; ++z)
        for (int i = 0; i < 6; ++i)
            spec.points.push_back(GkVector3d(xy[i][0], xy[i][1], z));
    std::vector<std::vector<int>> faces;
    faces.push_back({0, 5, 4, 3, 2, 1}); // bottom, normal -z
    faces.push_back({6, 7, 8, 9, 10, 11}); // top, normal +z
    for (int i = 0; i < 6; ++i) {
        int const j = (i + 1) % 6;
        faces.push_back({i, j, j + 6, i + 6});
    }
    for (auto const& f : faces)
        AddRingEdges(context, spec, f);
    for (auto const& f : faces)
        spec.faces.push_back(PlanarFace(context, spec, f));
    return spec;
}

// An open cylinder of radius 1 and height 1 about the z axis: one face whose
// loop runs along the bottom circle, up the seam, back along the top circle
// and down the seam again.
inline TopoImageSpec CylinderFaceSpec(GkContext const& context)
{
    TopoImageSpec spec;
    spec.points = {GkVector3d(1, 0, 0), GkVector3d(1, 0, 1)};
    GkBSplineCurve* bottom = nullptr;
    GkBSplineCurve* top = nullptr;
    GkAxis2Placement base;
    GkBSplineCurve::CreateCircleSegment(context, 3, base, 1.0, 0.0, 360.0, (GkNurbCircleParam)0, bottom);
    GkAxis2Placement lifted;
    lifted.SetCanonical(GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve::CreateCircleSegment(context, 3, lifted, 1.0, 0.0, 360.0, (GkNurbCircleParam)0, top);
    spec.edges.push_back({0, 0, bottom});                            // 0
    spec.edges.push_back({1, 1, top});                               // 1
    spec.edges.push_back({0, 1, Line(context, spec.points[0], spec.points[1])}); // 2, the seam
    TopoFaceSpec face;
    face.surface = new (context) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0, 0, 0);
    GkExtent2d const natural = face.surface->GetNaturalUVDomain();
    double const u0 = natural.GetMin().x;
    double const u1 = natural.GetMax().x;
    face.domain = GkExtent2d(GkVector2d(u0, 0.0), GkVector2d(u1, 1.0));
    face.loops.push_back({{0, 1, GkVector2d(u0, 0), GkVector2d(u1, 0)},
                          {2, 1, GkVector2d(u1, 0), GkVector2d(u1, 1)},
                          {1, 0, GkVector2d(u0, 1), GkVector2d(u1, 1)},
                          {2, 0, GkVector2d(u0, 0), GkVector2d(u0, 1)}});
    spec.faces.push_back(face);
    return spec;
}

// An n x n sheet of unit quads in z = 0, as one lamina shell.
inline TopoImageSpec QuadSheetSpec(GkContext const& context, int n)
{
    TopoImageSpec spec;
    spec.withUVCurves = 0;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            spec.points.push_back(GkVector3d(i, j, 0));
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    // Edges made directly: the ring search of AddRingEdges is quadratic.
    std::vector<int> horizontal((n + 1) * n), vertical((n + 1) * n);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i < n; ++i)
            horizontal[j * n + i] = AddLineEdge(context, spec, at(i, j), at(i + 1, j));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < n; ++j)
            vertical[i * n + j] = AddLineEdge(context, spec, at(i, j), at(i, j + 1));
    GkPlane* plane = nullptr;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            TopoFaceSpec face;
            // Each face owns its surface: one plane per face.
            plane = Plane(context, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                          GkExtent2d(GkVector2d(i, j), GkVector2d(i + 1, j + 1)));
            face.surface = plane;
            face.domain = GkExtent2d(GkVector2d(i, j), GkVector2d(i + 1, j + 1));
            face.loops.push_back({{horizontal[j * n + i], 1, GkVector2d(i, j), GkVector2d(i + 1, j)},
                                  {vertical[(i + 1) * n + j], 1, GkVector2d(i + 1, j), GkVector2d(i + 1, j + 1)},
                                  {horizontal[(j + 1) * n + i], 0, GkVector2d(i, j + 1), GkVector2d(i + 1, j + 1)},
                                  {vertical[i * n + j], 0, GkVector2d(i, j), GkVector2d(i, j + 1)}});
            spec.faces.push_back(face);
        }
    }
    return spec;
}

// Geometry of a description that was never turned into an image.
inline void FreeSpec(TopoImageSpec& spec)
{
    for (TopoEdgeSpec& e : spec.edges)
        delete e.curve;
    for (TopoFaceSpec& f : spec.faces)
        delete f.surface;
    spec.edges.clear();
    spec.faces.clear();
}

// A chain of count wire edges along x, made with the make operators: a shell
// vertex, then one MakeWireEdgeVertex per edge. The B-rep owns the curves.
inline long MakeWireChain(GkBrep& brep, int count, std::vector<GkEdge*>* edges = nullptr)
{
    GkContext const& context = *brep.GetContext();
    GkShell* shell = nullptr;
    GkVertex* vertex = nullptr;
    long status = brep.MakeShellVertex(brep.GetInfiniteRegion(), GkVector3d(0, 0, 0), shell, vertex);
    for (int i = 0; i < count && status == 1000; ++i) {
        GkVector3d const a(i, 0, 0);
        GkVector3d const b(i + 1, 0, 0);
        GkBSplineCurve* line = Line(context, a, b);
        GkEdge* edge = nullptr;
        GkVertex* next = nullptr;
        status = brep.MakeWireEdgeVertex(brep.GetInfiniteRegion(), vertex, line, line->GetNaturalInterval(), 1, b,
                                         edge, next);
        if (status != 1000) {
            if (!line->GetOwner())
                delete line;
            break;
        }
        if (edges)
            edges->push_back(edge);
        vertex = next;
    }
    return status;
}

// ---- recorders -----------------------------------------------------------------

// An attribute that writes down the notices its objects pass on.
class RecordingAttribute : public GkAttribute {
public:
    struct Event {
        int operation;
        GkAObject* object;
        GkAObject* first;
        GkAObject* second;
    };

    RecordingAttribute() : GkAttribute(990, GK_ATTR_SHARE_KEEP) {}

    virtual void Split(GkAObject* object, GkAObject* first, GkAObject* second) { events.push_back({1, object, first, second}); }
    virtual void Copy(GkAObject const* source, GkAObject* copy)
    {
        events.push_back({0, const_cast<GkAObject*>(source), copy, nullptr});
    }
    virtual void Merge(GkAObject* object, GkAObject* first, GkAObject* second) { events.push_back({2, object, first, second}); }
    virtual void Edit(GkAObject* object) { events.push_back({3, object, nullptr, nullptr}); }
    virtual void Destruction(GkAObject* object) { events.push_back({6, object, nullptr, nullptr}); }

    int Count(int operation) const
    {
        int n = 0;
        for (Event const& e : events)
            n += e.operation == operation;
        return n;
    }

    std::vector<Event> events;
};

// A B-rep that writes down every notice it receives, then handles it.
class RecordingBrep : public GkBrep {
public:
    struct Event {
        int operation;
        void* first;
        void* second;
    };

    virtual void Notify(GkNotifyOperation operation, void* first, void* second)
    {
        events.push_back({(int)operation, first, second});
        GkBrep::Notify(operation, first, second);
    }

    int Count(int operation) const
    {
        int n = 0;
        for (Event const& e : events)
            n += e.operation == operation;
        return n;
    }

    std::vector<Event> events;
};

} // namespace gktest

#endif
