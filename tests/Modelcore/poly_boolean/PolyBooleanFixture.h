#ifndef POLYBOOLEANFIXTURE_H
#define POLYBOOLEANFIXTURE_H

// Boxes, measures and the closed-manifold check shared by the tests of the
// polygon merge engine.

#include "Modelcore/poly_boolean/PolyClosedMesh.h"
#include "Modelcore/poly_geom/PolyGeomFixture.h"

#include "GkPolyMerge.h"

class PolyBoolean : public PolyGeomTest {
protected:
    // A box of the given corner and side, quads or split triangles.
    GkPolyBrep* Box(GkVector3d corner, double side, int triangles = 0)
    {
        GkPolyBrep* keep = brep;
        NewBrep();
        GkPolyBrep* made = brep;
        brep = keep;
        AddBox(made, corner, GkVector3d(side, side, side), triangles);
        return made;
    }

    // A closed box of its own shell added to a B-rep.
    void AddBox(GkPolyBrep* into, GkVector3d corner, GkVector3d size, int triangles = 0)
    {
        PolySolid solid = triangles ? UnitBoxTriangles() : UnitBoxQuads();
        for (GkVector3d& p : solid.points)
            p = corner + GkVector3d(size.x * p.x, size.y * p.y, size.z * p.z);
        GkPolyBrep* keep = brep;
        brep = into;
        BuildSolid(solid);
        brep = keep;
        GlueNeighbourEdges(into);
    }

    // Signed volume and area over every loop of every face, by fans of
    // tetrahedra from the origin (faces may be any planar polygon with holes).
    static void Measure(GkPolyBrep* b, double& volume, double& area)
    {
        volume = area = 0.0;
        GkTA<GkPolyFace*> faces(*b->GetContext());
        GkTA<GkPolyLoop*> loops(*b->GetContext());
        GkTA<GkPolyEdge*> edges(*b->GetContext());
        b->GetPolyFaces(faces);
        for (unsigned long k = 0; k < faces.GetSize(); ++k) {
            faces[k]->GetPolyLoops(loops);
            GkVector3d n(0, 0, 0);
            for (unsigned long l = 0; l < loops.GetSize(); ++l) {
                loops[l]->GetPolyEdges(edges);
                const GkVector3d p0 = edges[0]->GetStartPoint();
                for (unsigned long e = 1; e + 1 < edges.GetSize(); ++e) {
                    const GkVector3d p1 = edges[e]->GetStartPoint(), p2 = edges[e + 1]->GetStartPoint();
                    volume += p0.Dot((p1 * p2)) / 6.0;
                    n = n + 0.5 * ((p1 - p0) * (p2 - p0));
                }
            }
            area += n.Length();
        }
    }

    static double Volume(GkPolyBrep* b)
    {
        double volume, area;
        Measure(b, volume, area);
        return volume;
    }

    // Every edge lies on exactly two faces.
    static void ExpectClosedManifold(GkPolyBrep* b)
    {
        GkTA<GkPolyEdge*> edges(*b->GetContext());
        b->GetPolyEdges(edges);
        ASSERT_GT(edges.GetSize(), 0u);
        for (unsigned long k = 0; k < edges.GetSize(); ++k) {
            GkPolyEdge* r = edges[k]->GetRadial();
            ASSERT_NE(nullptr, r) << "lamina edge " << k;
            EXPECT_EQ(edges[k], r->GetRadial()) << "edge " << k << " on more than two faces";
        }
        EXPECT_EQ(1000, b->ValidatePointers());
    }

    long Run(GkPolyBrep* a, GkPolyBrep* b, GkPolyBooleanOperationType op, GkPolyBrep*& result)
    {
        double const tol = a->GetTolerance() > b->GetTolerance() ? a->GetTolerance() : b->GetTolerance();
        GkPolyMerge merge(ctx, a, b, tol, 0.3490658503988659);
        return merge.ManifoldBoolean(op, result);
    }
};

#endif
