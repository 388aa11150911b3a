#ifndef TOPOEDGEFIXTURE_H
#define TOPOEDGEFIXTURE_H

// Small radial-edge structures linked by hand, so that edge, edgeuse, vertex
// and vertexuse behaviour can be checked without the B-rep operators. Every
// element is deleted in reverse order of creation: uses before their edges
// and vertices, loopuses before faceuses, faceuses before faces.

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <vector>

struct TopoEdgeFixture {
    GkContext ctx{1000, 200, 200, 200};
    // Supplies the context to the element allocations.
    GkTA<int> anchor{ctx};
    std::vector<GkTopology*> made;

    ~TopoEdgeFixture()
    {
        for (size_t i = made.size(); i-- > 0;)
            delete made[i];
    }

    template <class T> T* Make()
    {
        T* element = new (&anchor) T();
        made.push_back(element);
        return element;
    }

    GkVertex* Vertex(const GkVector3d& point, double tolerance)
    {
        GkVertex* v = Make<GkVertex>();
        v->SetPoint(point);
        v->SetTolerance(tolerance, 0);
        return v;
    }

    GkBSplineCurve* Line(unsigned long dimension, const GkVector3d& a, const GkVector3d& b)
    {
        GkBSplineCurve* curve = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, dimension, a, b, curve, 0));
        return curve;
    }

    // A straight edge from a to b over the curve's natural interval, owning its curve.
    GkEdge* Edge(const GkVector3d& a, const GkVector3d& b, double tolerance = 0.0)
    {
        GkEdge* e = Make<GkEdge>();
        GkBSplineCurve* curve = Line(3, a, b);
        e->SetCurve(curve);
        curve->SetOwner(e);
        e->SetInterval(curve->GetNaturalInterval());
        e->SetTolerance(tolerance, 0);
        return e;
    }

    // Appends a use to the edge's list, starting at the vertex.
    GkEdgeuse* Use(GkEdge* edge, GkOrTy orientation, GkVertex* start, unsigned long userKind = 16004,
                   void* user = nullptr)
    {
        GkEdgeuse* eu = Make<GkEdgeuse>();
        GkVertexuse* vu = Make<GkVertexuse>();
        eu->SetOrientation(orientation);
        eu->SetUser(userKind, user);
        eu->SetVertexuse(vu);
        vu->SetUser(16005, eu);
        if (start)
            start->PostInsert(vu);
        edge->PostInsert(eu);
        return eu;
    }

    // A face on the surface (owned by the face) with both faceuses in one
    // shell and one loopuse in each.
    struct Side {
        GkFace* face;
        GkFaceuse* up;
        GkFaceuse* down;
        GkLoopuse* upLoop;
        GkLoopuse* downLoop;
    };
    Side Face(GkSurface* surface, const GkExtent2d& domain, double tolerance, GkShell* shell)
    {
        Side s;
        s.face = Make<GkFace>();
        s.face->SetSurface(surface);
        if (surface)
            surface->SetOwner(s.face);
        s.face->SetUVDomain(domain);
        s.face->SetTolerance(tolerance);
        s.up = Make<GkFaceuse>();
        s.down = Make<GkFaceuse>();
        s.up->SetFace(s.face);
        s.down->SetFace(s.face);
        s.up->SetOrientation(1);
        s.down->SetOrientation(2);
        s.up->SetOtherFaceuse(s.down);
        s.down->SetOtherFaceuse(s.up);
        s.face->SetUpwardFaceuse(s.up);
        shell->PostInsert(s.up);
        shell->PostInsert(s.down);
        s.upLoop = Make<GkLoopuse>();
        s.downLoop = Make<GkLoopuse>();
        s.up->PostInsert(s.upLoop);
        s.down->PostInsert(s.downLoop);
        return s;
    }
};

#endif
