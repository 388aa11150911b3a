#ifndef POLYFIXTURE_H
#define POLYFIXTURE_H

// Small polygon B-reps built element by element (the face builders are not
// needed): planar faces over given corner points, each face with its own
// directed edges and, when asked, its own vertices.

#include "GkContext.h"
#include "GkPoly.h"

#include <gtest/gtest.h>

#include <vector>

class PolyTest : public ::testing::Test {
protected:
    PolyTest() : ctx{1000, 200, 200, 200} {}
    ~PolyTest() override { delete brep; }

    GkPolyBrep* NewBrep(int pooled = 0)
    {
        brep = new (ctx) GkPolyBrep(1e-3, 50, 50, 30, 30, 30, 30, 30);
        if (pooled)
            brep->SetUseBlockManager();
        return brep;
    }

    GkPolyVertex* Vertex(double x, double y, double z, double tol = 1e-3)
    {
        GkPolyVertex* v = new (brep) GkPolyVertex(GkVector3d(x, y, z), tol);
        brep->AddVertex(v);
        return v;
    }

    // A face over the vertices in loop order, in the given shell (or a new
    // region and shell when none).
    GkPolyFace* Face(const std::vector<GkPolyVertex*>& corners, GkPolyShell* shell = nullptr)
    {
        GkPolyFace* face = new (brep) GkPolyFace(1e-3, shell ? nullptr : brep, nullptr, shell);
        GkPolyLoop* loop = new (brep) GkPolyLoop(face);
        for (GkPolyVertex* v : corners) {
            GkPolyEdge* e = new (brep) GkPolyEdge(1e-3);
            loop->PostInsert(e);
            v->AddPolyEdge(e);
        }
        return face;
    }

    GkContext ctx;
    GkPolyBrep* brep = nullptr;
};

#endif
