#ifndef TOPOCOREFIXTURE_H
#define TOPOCOREFIXTURE_H

// Small radial-edge structures linked by hand, without the B-rep's make
// operators: sheets of polygonal faces in one faceuse shell of one region.
// Every element is made in one context and deleted, children first, by the
// fixture.

#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkTArray.h"
#include "GkTopology.h"
#include "GkVector3d.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <vector>

class TopoSheet {
public:
    struct Face {
        GkFace* face = nullptr;
        GkFaceuse* up = nullptr;
        GkFaceuse* down = nullptr;
    };
    struct Loop {
        GkLoop* loop = nullptr;
        GkLoopuse* up = nullptr;   // primary, in the upward faceuse
        GkLoopuse* down = nullptr; // in the other faceuse
        std::vector<GkEdgeuse*> upUses;   // ring order of the upward loopuse
        std::vector<GkEdgeuse*> downUses; // the mate of upUses[i]
        std::vector<GkEdge*> edges;       // the edge of upUses[i]
    };

    TopoSheet() : anchor(ctx)
    {
        region = new (&anchor) GkRegion();
        shell = new (&anchor) GkShell();
        shell->SetShellType(GK_TYPE_FACEUSE);
        region->PostInsert(shell);
    }

    ~TopoSheet()
    {
        for (GkVertexuse* e : m_vertexuses)
            delete e;
        for (GkEdgeuse* e : m_edgeuses)
            delete e;
        for (GkLoopuse* e : m_loopuses)
            delete e;
        for (GkLoop* e : m_loops)
            delete e;
        for (GkFaceuse* e : m_faceuses)
            delete e;
        for (GkFace* e : m_faces)
            delete e;
        for (GkEdge* e : m_edges)
            delete e;
        for (GkVertex* e : m_vertices)
            delete e;
        for (GkShell* e : m_extraShells)
            delete e;
        delete shell;
        delete region;
    }

    GkVertex* Vertex(double x, double y, double z = 0.0)
    {
        GkVertex* v = new (&anchor) GkVertex();
        v->SetPoint(GkVector3d(x, y, z));
        m_vertices.push_back(v);
        return v;
    }

    // A face with its two faceuses, in the given shells (default: the sheet's).
    Face AddFace(GkShell* upIn = nullptr, GkShell* downIn = nullptr)
    {
        Face f;
        f.face = new (&anchor) GkFace();
        f.up = new (&anchor) GkFaceuse();
        f.down = new (&anchor) GkFaceuse();
        f.up->SetFace(f.face);
        f.down->SetFace(f.face);
        f.up->SetOtherFaceuse(f.down);
        f.down->SetOtherFaceuse(f.up);
        f.up->SetOrientation(1);
        f.down->SetOrientation(2);
        f.face->SetUpwardFaceuse(f.up);
        (upIn ? upIn : shell)->PostInsert(f.up);
        (downIn ? downIn : (upIn ? upIn : shell))->PostInsert(f.down);
        m_faces.push_back(f.face);
        m_faceuses.push_back(f.up);
        m_faceuses.push_back(f.down);
        return f;
    }

    GkShell* AddShell()
    {
        GkShell* s = new (&anchor) GkShell();
        s->SetShellType(GK_TYPE_FACEUSE);
        region->PostInsert(s);
        m_extraShells.push_back(s);
        return s;
    }

    // A loop of the face through the vertices, counter-clockwise seen from
    // the upward side. edges[i] (when given and not null) is reused as the
    // edge from vertices[i] to vertices[i + 1]; reuse[i] >= 0 reuses the edge
    // made for position reuse[i] of this loop; otherwise a new edge is made.
    Loop AddLoop(Face const& f, std::vector<GkVertex*> const& vertices, std::vector<GkEdge*> edges = {},
                 GkOrTy orientation = 1, std::vector<int> reuse = {})
    {
        Loop l;
        size_t n = vertices.size();
        edges.resize(n, nullptr);
        reuse.resize(n, -1);
        for (size_t i = 0; i < n; ++i) {
            GkVertex* from = vertices[i];
            GkVertex* to = vertices[(i + 1) % n];
            GkEdge* edge = reuse[i] >= 0 ? l.edges[reuse[i]] : edges[i];
            GkOrTy upOrientation = 1;
            if (!edge) {
                edge = new (&anchor) GkEdge();
                m_edges.push_back(edge);
            } else {
                // A reused edge starts where its primary starts, or where the
                // primary ends when it runs against the edge.
                GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
                GkEdgeuse* along = primary->GetOrientation() == 1 ? primary : primary->GetMate();
                GkVertex* edgeStart = along->GetVertexuse()->GetVertex();
                upOrientation = (edgeStart == from) ? 1 : 2;
            }
            GkEdgeuse* up = NewUse(from, upOrientation);
            GkEdgeuse* down = NewUse(to, upOrientation == 1 ? 2 : 1);
            if (!edge->GetList()) {
                edge->PostInsert(up);
                edge->PostInsert(down);
            } else {
                // Positions 2k run like the primary.
                GkOrTy primaryDir = static_cast<GkEdgeuse*>(edge->GetList())->GetOrientation();
                GkEdgeuse* first = up->GetOrientation() == primaryDir ? up : down;
                GkEdgeuse* second = first == up ? down : up;
                edge->PostInsert(first);
                edge->PostInsert(second);
            }
            l.upUses.push_back(up);
            l.downUses.push_back(down);
            l.edges.push_back(edge);
        }
        for (size_t i = 0; i < n; ++i) {
            GkEdgeuse* u = l.upUses[i];
            u->SetCCWEdgeuse(l.upUses[(i + 1) % n]);
            u->SetCWEdgeuse(l.upUses[(i + n - 1) % n]);
            GkEdgeuse* d = l.downUses[i];
            d->SetCCWEdgeuse(l.downUses[(i + n - 1) % n]);
            d->SetCWEdgeuse(l.downUses[(i + 1) % n]);
        }
        MakeLoopuses(f, l, orientation);
        l.up->CollectEdgeuses(l.upUses[0]);
        l.down->CollectEdgeuses(l.downUses[0]);
        return l;
    }

    // A loop made of one vertex.
    Loop AddVertexLoop(Face const& f, GkVertex* vertex)
    {
        Loop l;
        MakeLoopuses(f, l, 2);
        GkVertexuse* a = new (&anchor) GkVertexuse();
        GkVertexuse* b = new (&anchor) GkVertexuse();
        vertex->PostInsert(a);
        vertex->PostInsert(b);
        a->SetUser(GK_TYPE_LOOPUSE, l.up);
        b->SetUser(GK_TYPE_LOOPUSE, l.down);
        l.up->SetVertexuse(a);
        l.down->SetVertexuse(b);
        m_vertexuses.push_back(a);
        m_vertexuses.push_back(b);
        return l;
    }

    GkContext ctx{1000, 200, 200, 200};
    GkTA<int> anchor; // supplies the context to the elements
    GkRegion* region = nullptr;
    GkShell* shell = nullptr;

private:
    GkEdgeuse* NewUse(GkVertex* start, GkOrTy orientation)
    {
        GkEdgeuse* e = new (&anchor) GkEdgeuse();
        e->SetOrientation(orientation);
        GkVertexuse* vu = new (&anchor) GkVertexuse();
        start->PostInsert(vu);
        vu->SetUser(GK_TYPE_EDGEUSE, e);
        e->SetVertexuse(vu);
        m_edgeuses.push_back(e);
        m_vertexuses.push_back(vu);
        return e;
    }

    void MakeLoopuses(Face const& f, Loop& l, GkOrTy orientation)
    {
        l.loop = new (&anchor) GkLoop();
        l.up = new (&anchor) GkLoopuse();
        l.down = new (&anchor) GkLoopuse();
        l.up->SetLoop(l.loop);
        l.down->SetLoop(l.loop);
        l.up->SetOtherLoopuse(l.down);
        l.down->SetOtherLoopuse(l.up);
        l.up->SetOrientation(orientation);
        l.down->SetOrientation(orientation);
        l.loop->SetLoopuse(l.up);
        f.up->PostInsert(l.up);
        f.down->PostInsert(l.down);
        m_loops.push_back(l.loop);
        m_loopuses.push_back(l.up);
        m_loopuses.push_back(l.down);
    }

    std::vector<GkVertex*> m_vertices;
    std::vector<GkEdge*> m_edges;
    std::vector<GkEdgeuse*> m_edgeuses;
    std::vector<GkVertexuse*> m_vertexuses;
    std::vector<GkFace*> m_faces;
    std::vector<GkFaceuse*> m_faceuses;
    std::vector<GkLoop*> m_loops;
    std::vector<GkLoopuse*> m_loopuses;
    std::vector<GkShell*> m_extraShells;
};

#endif
