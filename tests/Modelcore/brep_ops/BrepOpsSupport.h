#ifndef BREPOPSSUPPORT_H
#define BREPOPSSUPPORT_H

// Shared by the tests of the B-rep modelling operations: one context, element
// counts, curve lists, lookups of faces and edges by geometry, a face from one
// loop of curves, and the unit cube [0,1]^3 as a fixture.

#include "support/GkSolidFixtures.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkSurface.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace brepops {

inline GkContext& Context()
{
    static GkContext context{1000, 200, 200, 200};
    return context;
}

struct ElementCounts {
    unsigned long faces, edges, vertices, lamina;
};

inline ElementCounts CountElements(GkBrep const* brep)
{
    GkContext& ctx = Context();
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    GkTA<GkEdge*> lamina(ctx);
    brep->GetFaces(faces);
    brep->GetEdges(edges);
    brep->GetVertices(vertices);
    brep->GetLaminaEdges(lamina);
    return {faces.GetSize(), edges.GetSize(), vertices.GetSize(), lamina.GetSize()};
}

inline void DeleteCurves(GkTA<GkCurve*>& curves)
{
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    curves.ReSet();
}

inline double TotalLength(GkTA<GkCurve*> const& curves)
{
    double sum = 0.0;
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        sum += curves[i]->ApproximateLength(curves[i]->GetNaturalInterval(), 10);
    return sum;
}

inline GkVector3d PointAt(GkCurve const& curve, double fraction)
{
    GkVector3d p(0, 0, 0);
    curve.EvaluatePoint(curve.GetNaturalInterval().Evaluate(fraction), p);
    return p;
}

// The face whose surface passes through the point with the normal (either way).
inline GkFace* FaceThrough(GkBrep const* brep, GkVector3d const& point, GkVector3d const& normal)
{
    GkTA<GkFace*> faces(Context());
    brep->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkSurface* s = faces[i]->GetSurface();
        int found = 0;
        double distance = 0.0;
        GkVector2d uv;
        if (s->ClosestPoint(point, found, distance, uv) != 1000 || !found || distance > 1e-9)
            continue;
        GkVector3d n;
        if (s->EvaluateNormal(uv, 0, 0, n) == 1000 && std::fabs(std::fabs(n.Dot(normal)) - 1.0) < 1e-9)
            return faces[i];
    }
    return nullptr;
}

// The edge between the two points, either way round.
inline GkEdge* EdgeBetween(GkBrep const* brep, GkVector3d const& a, GkVector3d const& b)
{
    GkTA<GkEdge*> edges(Context());
    brep->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkVertex* v = edges[i]->GetStartVertex();
        GkVector3d const p = v->GetPoint(), q = edges[i]->GetOtherVertex(v)->GetPoint();
        if ((p.DistanceBetween(a) < 1e-9 && q.DistanceBetween(b) < 1e-9) ||
            (p.DistanceBetween(b) < 1e-9 && q.DistanceBetween(a) < 1e-9))
            return edges[i];
    }
    return nullptr;
}

// One face in the infinite region from one loop of all the given curves, on
// the surface over its natural box; the fast form takes the parameter-space
// curves only.
inline long FaceFromOneLoop(GkBrep* brep, GkTA<GkCurve*>* curves, GkTA<GkBSplineCurve*>* uv,
                            GkTA<GkOrTy> const& orientations, GkSurface* surface, GkFace*& face, int fast = 0)
{
    GkTA<unsigned long> sizes(Context());
    sizes.Add(curves ? curves->GetSize() : uv->GetSize());
    GkTA<GkVector3d> none(Context());
    GkRegion* region = nullptr;
    GkShell* shell = nullptr;
    if (fast)
        return brep->MakeFaceWithCurvesFast(brep->GetInfiniteRegion(), sizes, *uv, orientations, none, surface,
                                            surface->GetNaturalUVDomain(), 1, region, shell, face);
    return brep->MakeFaceWithCurves(brep->GetInfiniteRegion(), sizes, curves, uv, orientations, none, surface,
                                    surface->GetNaturalUVDomain(), 1, region, shell, face);
}

// The unit cube [0,1]^3, solid, outward normals.
class UnitCubeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cube.reset(gktest::box(Context(), GkVector3d(0.5, 0.5, 0.5), 1.0));
        ASSERT_NE(nullptr, cube);
    }
    GkFace* Top() const { return FaceThrough(cube.get(), GkVector3d(0.5, 0.5, 1), GkVector3d(0, 0, 1)); }
    GkFace* Bottom() const { return FaceThrough(cube.get(), GkVector3d(0.5, 0.5, 0), GkVector3d(0, 0, 1)); }

    std::unique_ptr<GkBrep> cube;
};

} // namespace brepops

#endif
