// Phase 2 of a face: the inside cells of the surface tree become rectangles
// of two triangles, stitched to their neighbours; the free outline of the
// rectangles is traced as lamina loops that cut the band up to the face
// boundary into polygon faces, holes go to the faces holding them, and every
// piece is triangulated.

#include "GkTess.h"

#include "GkAxis2Placement.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkGrid2D.h"
#include "GkPoly.h"
#include "GkPolyInternal.h"
#include "GkPolyWalkInternal.h"
#include "GkTree.h"
#include "gkos_error.h"

#include <algorithm>
#include <cmath>
#include <memory>

#define GK_TESS_REPORT(code) gkos_ErrorMessage((long)(code), "GkTess", __LINE__, (unsigned short const*)0)

namespace {

const unsigned long kGridCells = 40;
// The vertex grid reaches this fraction of the domain's diagonal beyond it.
const double kGridMargin = 0.01;
// Outline edges are cut for the cache cells they cross, at most this often.
const unsigned long kMaxOutlinePieces = 50;
const double kTwoPi = 6.283185307179586;

// The first edges of a face in the order of GetPolyEdges (loop by loop, each
// from its first edge along the successor link, each list left after its
// recorded number of children), at most room of them; how many were found.
// A rectangle's sides and whether a piece has more than three are read so,
// without listing every edge of the face.
unsigned long my_first_face_edges(const GkPolyFace* face, GkPolyEdge** edges, unsigned long room)
{
    unsigned long count = 0;
    GkTopology* const loopHead = face->GetList();
    unsigned long loopGuard = face->GetSize();
    for (GkTopology* loop = loopHead; loop && loopGuard--;) {
        const GkOwningTopology* list = static_cast<const GkOwningTopology*>(loop);
        GkTopology* const head = list->GetList();
        unsigned long guard = list->GetSize();
        for (GkTopology* e = head; e && guard--;) {
            if (count == room)
                return count;
            edges[count++] = static_cast<GkPolyEdge*>(e);
            e = e->GetNext();
            if (e == head)
                break;
        }
        loop = loop->GetNext();
        if (loop == loopHead)
            break;
    }
    return count;
}

} // namespace

long GkTessSrfCache::FindUVNodesOfClass(const GkExtent2d& box, GkNodeClassType nodeClass, GkTA<GkTreeNode*>& leaves)
{
    leaves.ReSet();
    GkTreeNode* allBuffer[256];
    GkTA<GkTreeNode*> all(256, allBuffer, 0);
    long status = FindLeaves(box, all);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (static_cast<GkPatchNodeData*>(all[i]->m_pObject)->m_eClass == nodeClass)
            leaves.Add(all[i]);
    return 1000;
}

long my_make_rectangle_from_domain(GkPolyBrep* brep, const GkExtent2d& domain, GkPolyFace*& face, GkTree* tree)
{
    face = nullptr;
    if (!brep) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkAxis2Placement placement;
    const GkVector2d corner = domain.GetMin(), size = domain.GetSize();
    long status = placement.SetCanonical(GkVector3d(corner.x, corner.y, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    if (status == 1000)
        status = brep->CreateRectangle(brep->GetTolerance(), size.x, size.y, placement, face, nullptr, tree);
    if (status != 1000)
        GK_TESS_REPORT(status);
    return status;
}

long GkTess::AddQuadBoundaries(GkFace* face)
{
    GkTessSrfCache* cache = face ? GetFaceCache(face) : nullptr;
    GkPolyBrep* polygon = cache ? cache->GetFacePolygon() : nullptr;
    if (!polygon) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkPolyFace* boundary = polygon->GetFirstPolyFace();
    GkPolyLoop* heldBuffer[32];
    GkTA<GkPolyLoop*> held(32, heldBuffer, 0);
    if (boundary)
        boundary->GetPolyLoops(held);
    if (held.GetSize() == 0)
        return 1000;
    const double tol = polygon->GetTolerance();
    const GkExtent2d domain = face->GetUVDomain();
    GkTreeNode* leavesBuffer[256];
    GkTA<GkTreeNode*> leaves(256, leavesBuffer, 0);
    long status = cache->FindUVNodesOfClass(domain, GK_NODE_INSIDE, leaves);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }

    // A face with no inside leaf makes no rectangle: its vertex grid, whose
    // cells alone are 25 KB to lay out, would never be asked.
    if (!m_bAdvancingFront && leaves.GetSize() > 0) {
        GkExtent2d gridBox = domain;
        gridBox.ExpandAbsolute(kGridMargin * domain.GetSize().Length());
        unsigned long counts[2] = {kGridCells, kGridCells};
        std::unique_ptr<GkGrid2D> grid(new (*m_pContext) GkGrid2D(gridBox, counts));
        // Every rectangle lies on the plane's own axes: their placement,
        // which reads nothing of its origin, is set up once, and each
        // rectangle's corners are made from its cell as CreateRectangle
        // makes them from a placement there.
        GkAxis2Placement axes;
        const long axesStatus = axes.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        const GkVector3d X = axes.GetXAxis(), Y = axes.GetYAxis(), Z = axes.GetZAxis();
        for (unsigned long i = 0; i < leaves.GetSize(); ++i) {
            const GkExtent2d cell = static_cast<GkPatchNodeData*>(leaves[i]->m_pObject)->m_sUVBox;
            GkPolyFace* rectangle = nullptr;
            status = axesStatus;
            if (status == 1000) {
                const double width = cell.GetSize().x, height = cell.GetSize().y;
                GkVector3d P[4];
                P[0] = GkVector3d(cell.GetMin().x, cell.GetMin().y, 0);
                P[1] = P[0] + width * X;
                P[2] = P[0] + height * Y;
                P[3] = P[2] + width * X;
                status = gkpoly_CreateGridRectangle(polygon, tol, P, Z, grid.get(), nullptr, rectangle);
            }
            if (status == 1000 && !rectangle)
                status = 1006;
            if (status == 1000) {
                rectangle->SetOriginalFace(face);
                GkPolyEdge* sides[5];
                const unsigned long count = my_first_face_edges(rectangle, sides, 5);
                GkPolyEdge* diagonal = nullptr;
                GkPolyLoop* newLoop = nullptr;
                GkPolyFace* other = nullptr;
                status = count == 4 ? rectangle->MakeManifoldEdge(sides[0], sides[2], 1, diagonal, newLoop, other)
                                    : 1001;
                if (status == 1000 && other)
                    other->SetOriginalFace(face);
            }
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
        }
    }

    unsigned long glued = 0, second = 0;
    status = polygon->Sew2D(tol, glued, second);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }

    // The holes leave the boundary face until their faces are known.
    held.RemoveAt(0, 1);
    for (unsigned long i = 0; i < held.GetSize(); ++i)
        boundary->Remove(held[i]);
    GkPolyFace* facesBuffer[32];
    GkTA<GkPolyFace*> faces(32, facesBuffer, 0);
    faces.Add(boundary);

    // The open sides off the boundary face, in the order of the polygon's
    // list of edges: the edges of the other faces (the rectangles), read in
    // place. The boundary face's own edges are all passed over below, and
    // an edge closed now stays closed (the tracing only glues), so the
    // sides left out here are those the walk over every edge passed over.
    // A face polygon of a fine mesh has several hundred edges.
    GkPolyEdge* edgesBuffer[1024];
    GkTA<GkPolyEdge*> edges(1024, edgesBuffer, 0);
    gkpoly_WalkList(polygon, [&](GkTopology* region) {
        gkpoly_WalkList(static_cast<GkOwningTopology*>(region), [&](GkTopology* shell) {
            gkpoly_WalkList(static_cast<GkOwningTopology*>(shell), [&](GkTopology* piece) {
                if (piece == boundary)
                    return;
                gkpoly_WalkList(static_cast<GkOwningTopology*>(piece), [&](GkTopology* loop) {
                    gkpoly_WalkList(static_cast<GkOwningTopology*>(loop), [&](GkTopology* e) {
                        if (static_cast<GkPolyEdge*>(e)->IsLamina())
                            edges.Add(static_cast<GkPolyEdge*>(e));
                    });
                });
            });
        });
    });
    GkPolyEdge* tracedBuffer[256];
    GkTA<GkPolyEdge*> traced(256, tracedBuffer, 0);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* edge = edges[i];
        if (!edge->IsLamina() || edge->GetPolyFace() == boundary)
            continue;
        GkPolyLoop* loop = nullptr;
        GkOrTy orientation = 0;
        double area = 0.0;
        if ((status = TraceLaminaLoop(edge, cache, traced)) != 1000 ||
            (status = BuildLaminaLoop(traced, loop)) != 1000 ||
            (status = loop->ComputeLoopOrientation(GkVector3d(0, 0, 1), orientation, area)) != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        loop->SetOrientation(orientation);
        if (orientation == 1) {
            GkPolyFace* gap = gkpoly_NewFace(polygon, tol, polygon, nullptr, nullptr);
            gap->SetOriginalFace(boundary->GetOriginalFace());
            if ((status = gap->PostInsert(loop)) != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            faces.Add(gap);
        } else {
            held.Add(loop);
        }
    }

    for (unsigned long i = 0; i < held.GetSize(); ++i) {
        GkPolyEdge* first = held[i]->GetFirstPolyEdge();
        GkPolyFace* chosen = nullptr;
        if (first) {
            const GkVector3d p = first->GetStartPoint();
            for (unsigned long k = 1; k < faces.GetSize(); ++k) {
                GkPolyFace* f = faces[k];
                int inside = 0;
                if ((status = f->PointInLoopTest(f->GetOuterLoop(), p, inside, 0)) != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
                if (!inside)
                    continue;
                if (!chosen) {
                    chosen = f;
                    continue;
                }
                // f inside the chosen face is the nearer one.
                GkPolyEdge* probe = chosen->GetOuterLoop() ? chosen->GetOuterLoop()->GetFirstPolyEdge() : nullptr;
                int within = 0;
                if (probe &&
                    (status = f->PointInLoopTest(f->GetOuterLoop(), probe->GetStartPoint(), within, 0)) != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
                if (!within)
                    chosen = f;
            }
        }
        if (!chosen)
            chosen = boundary;
        if ((status = chosen->PostInsert(held[i])) != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
    }

    GkPolyFace* piecesBuffer[256];

    GkTA<GkPolyFace*> pieces(256, piecesBuffer, 0);
    polygon->GetPolyFaces(pieces);
    GkPolyFace* madeBuffer[256];
    GkTA<GkPolyFace*> made(256, madeBuffer, 0);
    long result = 1000;
    for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
        m_lDepth = 0;
        if (!m_bAdvancingFront) {
            // A face the triangulator leaves partly cut stays as it is.
            GkPolyEdge* sides[4];
            if (my_first_face_edges(pieces[i], sides, 4) > 3)
                TriangulateFace(pieces[i], nullptr);
        } else if ((m_bAdvancingFrontTriangles
                        ? TriangulateFaceAFTriangles(pieces[i], face, cache->GetMaxEdgeLength(), made)
                        : TriangulateFaceAF(pieces[i], face, cache->GetMaxEdgeLength(), made)) != 1000) {
            result = 1001;
        }
    }
    if (!m_bAdvancingFront && m_smoothingData.m_lIterations > 0) {
        pieces.ReSet();
        polygon->GetPolyFaces(pieces);
        status = polygon->SmoothPolygons(pieces, m_smoothingData.m_lIterations, m_smoothingData.m_dFactor);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
    }
    return result;
}

long GkTess::TraceLaminaLoop(GkPolyEdge* start, GkTessSrfCache* cache, GkTA<GkPolyEdge*>& edges)
{
    if (!start || !start->IsLamina()) {
        GK_TESS_REPORT(1001);
        return 1001;
    }
    GkPolyEdge* candidatesBuffer[8];
    GkTA<GkPolyEdge*> candidates(8, candidatesBuffer, 0);
    for (int pass = 0; pass < 2; ++pass) {
        start->NewMark2();
        start->Mark2();
        edges.ReSet();
        edges.Add(start);
        for (;;) {
            GkPolyEdge* c = edges[edges.GetSize() - 1];
            GkPolyVertex* v = c->GetStartVertex();
            // The open edges at v other than c, in the order GetPolyEdges
            // lists the edges there (each edge leaving v, then the one
            // before it in its loop), read off v's ring.
            candidates.ReSet();
            GkPolyEdge* const first = v->GetFirstPolyEdge();
            for (GkPolyEdge* e = first; e;) {
                if (e != c && e->IsLamina())
                    candidates.Add(e);
                if (GkPolyEdge* previous = e->GetCWPolyEdge())
                    if (previous != c && previous->IsLamina())
                        candidates.Add(previous);
                e = e->GetNextEdgeAtV();
                if (e == first)
                    break;
            }
            GkPolyEdge* winner = candidates.GetSize() > 0 ? candidates[0] : nullptr;
            if (candidates.GetSize() > 1) {
                // Several ways on: the smallest clockwise turn from c keeps
                // the walk on the outline.
                const GkVector3d d = c->GetEndPoint() - c->GetStartPoint();
                GkVector3d axis = d * c->ComputeBinormal();
                long status = axis.Unitize();
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
                double best = 0.0;
                winner = nullptr;
                for (unsigned long i = 0; i < candidates.GetSize(); ++i) {
                    GkPolyEdge* e = candidates[i];
                    const GkVector3d away = e->GetStartVertex() == v ? e->GetEndPoint() - e->GetStartPoint()
                                                                     : e->GetStartPoint() - e->GetEndPoint();
                    double angle = 0.0;
                    if ((status = axis.CCWAngleBetween(d, away, angle)) != 1000) {
                        GK_TESS_REPORT(status);
                        return status;
                    }
                    if (angle < 0.0)
                        angle += kTwoPi;
                    if (!winner || kTwoPi - angle < best) {
                        winner = e;
                        best = kTwoPi - angle;
                    }
                }
            }
            if (!winner || winner->IsMarked2())
                break;
            winner->Mark2();
            edges.Add(winner);
        }
        // The second trace walks the outline again for the pieces the
        // first one's cuts made; an outline left whole is the one traced,
        // the same edges marked.
        bool cut = false;
        if (pass == 0 && cache) {
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                unsigned long count = 0;
                long status =
                    CheckAgainstSurfaceCache(cache, edges[i]->GetStartPoint(), edges[i]->GetEndPoint(), 1.001, 1, count);
                if (status == 1000 && count > 0) {
                    status = SubdivideManifoldEdge(edges[i], std::min(count, kMaxOutlinePieces), nullptr);
                    cut = true;
                }
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
            }
        }
        if (!cut)
            break;
    }
    return 1000;
}

long GkTess::BuildLaminaLoop(GkTA<GkPolyEdge*>& edges, GkPolyLoop*& loop) const
{
    loop = nullptr;
    if (edges.GetSize() == 0) {
        GK_TESS_REPORT(1001);
        return 1001;
    }
    GkPolyBrep* brep = edges[0]->GetPolyBrep();
    loop = new (brep) GkPolyLoop(nullptr);
    if (!loop) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkVector3d pendingEnd;
    GkPolyVertex* pendingVertex = nullptr;
    GkTA<GkPolyEdge*> made(edges.GetSize(), nullptr, 0);
    // A traced outline runs back from vertex to vertex (each edge ends where
    // the one before it starts): the twins are made on the outline's own
    // vertices, where the glues below would merge the vertices of their
    // own making, and delete them. Each vertex takes its twin at the head of
    // its ring, as the merge puts it there, and in the same order wherever
    // it takes two (the first two twins start apart on an edge that is not
    // closed). Any other list makes its own vertices, as it always did.
    const unsigned long count = edges.GetSize();
    bool onOutline = count >= 2 && edges[0]->GetStartVertex() != edges[0]->GetEndVertex();
    for (unsigned long j = 0; onOutline && j < count; ++j) {
        GkPolyVertex* const end = edges[j]->GetEndVertex();
        onOutline = end && end == edges[(j + count - 1) % count]->GetStartVertex();
    }
    for (unsigned long j = 0; j < edges.GetSize(); ++j) {
        GkPolyEdge* edge = nullptr;
        long status = loop->AddEdge(edges[j]->GetTolerance(), edges[j]->GetEndPoint(), edges[j]->GetStartPoint(),
                                    onOutline ? edges[j]->GetEndVertex() : nullptr,
                                    onOutline ? edges[j]->GetStartVertex() : nullptr, brep, edge, pendingEnd,
                                    pendingVertex);
        if (status == 1000 && !edge)
            status = 1006;
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        made.Add(edge);
    }
    long status = loop->FinishEdgeLoop(brep, pendingEnd);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    GkTA<GkPolyEdge*> collapsed(8, nullptr, 0);
    for (unsigned long j = 0; j < edges.GetSize(); ++j) {
        collapsed.ReSet();
        if ((status = brep->GlueEdges(edges[j], made[j], (GkOrTy)2, collapsed, nullptr)) != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        edges[j] = made[j];
    }
    return 1000;
}
