#ifndef DECIMATEFIXTURE_H
#define DECIMATEFIXTURE_H

// Small triangle meshes for the decimators: a closed latitude-longitude
// sphere, an open flat grid, and the checks that tell what a run left.

#include "GkPolyDecimate.h"
#include "poly_edit/PolyEditFixture.h"

#include <cmath>

// A sphere of radius r with `rings` bands and `sectors` segments, closed by
// two poles: 2 + (rings - 1) * sectors vertices.
inline PolySolid LatLongSphere(int rings, int sectors, double r = 1.0)
{
    PolySolid s{"sphere", {}, {}};
    const double pi = 3.141592653589793;
    s.points.push_back({0, 0, r});
    for (int i = 1; i < rings; ++i) {
        const double phi = pi * i / rings;
        for (int j = 0; j < sectors; ++j) {
            const double theta = 2 * pi * j / sectors;
            s.points.push_back({r * std::sin(phi) * std::cos(theta), r * std::sin(phi) * std::sin(theta),
                                r * std::cos(phi)});
        }
    }
    s.points.push_back({0, 0, -r});
    const int south = (int)s.points.size() - 1;
    auto at = [sectors](int ring, int j) { return 1 + (ring - 1) * sectors + (j % sectors); };
    for (int j = 0; j < sectors; ++j)
        s.faces.push_back({0, at(1, j), at(1, j + 1)});
    for (int i = 1; i < rings - 1; ++i)
        for (int j = 0; j < sectors; ++j) {
            s.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            s.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    for (int j = 0; j < sectors; ++j)
        s.faces.push_back({south, at(rings - 1, j + 1), at(rings - 1, j)});
    return s;
}

// An open n by n grid of unit squares in z = 0, each cut into two triangles.
inline PolySolid FlatGrid(int n, double spacing = 1.0)
{
    PolySolid s{"grid", {}, {}};
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            s.points.push_back({spacing * j, spacing * i, 0});
    auto at = [n](int i, int j) { return i * (n + 1) + j; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            s.faces.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            s.faces.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    return s;
}

class DecimateTest : public PolyEditTest {
protected:
    // The weights of the short-edge collapse stay on the vertices for the
    // caller, who releases them.
    ~DecimateTest() override { ReleaseAndDelete(); }

    void ReleaseAndDelete()
    {
        if (!brep)
            return;
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            while (GkAttribute* a = vertices[i]->FindAttribute(GK_DECIMATE_VERTEX_ATTR_ID)) {
                vertices[i]->RemoveAttribute(a, 1);
                delete a;
            }
        delete brep;
        brep = nullptr;
    }

    unsigned long CountAttributes(unsigned long id) const
    {
        unsigned long count = 0;
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            count += vertices[i]->FindAttribute(id) ? 1 : 0;
        GkTA<GkPolyEdge*> edges(ctx);
        brep->GetPolyEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            count += edges[i]->FindAttribute(id) ? 1 : 0;
        return count;
    }

    unsigned long CountLamina() const
    {
        GkTA<GkPolyEdge*> edges(ctx);
        brep->GetPolyEdges(edges);
        unsigned long count = 0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            count += edges[i]->IsLamina() ? 1 : 0;
        return count;
    }

    bool AllTriangles() const
    {
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            if (Edges(faces[i]).size() != 3)
                return false;
        return true;
    }

    // The largest distance of a vertex from the unit sphere about the origin.
    double WorstRadialError(double r) const
    {
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        double worst = 0.0;
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            worst = std::max(worst, std::fabs(vertices[i]->GetPoint().Length() - r));
        return worst;
    }
};

#endif
