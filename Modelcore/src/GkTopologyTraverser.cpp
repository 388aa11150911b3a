#include "GkTopologyTraverser.h"

#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkOwningTopology.h"
#include "GkShell.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

long GkTopologyTraverser::CollectFaces(GkFace* start, GkTA<GkFace*>& faces)
{
    faces.ReSet();
    if (!start || start->IsMarked2())
        return 1000;
    GkFace* sbuf[64];
    GkTA<GkFace*> stack(64, sbuf, 0);
    stack.Add(start);
    GkTA<GkEdge*> edges(*start->GetContext());
    GkTA<GkFace*> around(*start->GetContext());
    while (stack.GetSize()) {
        GkFace* face = stack[stack.GetSize() - 1];
        stack.RemoveAt(stack.GetSize() - 1, 1);
        if (face->IsMarked2())
            continue;
        faces.Add(face);
        face->Mark2();
        edges.ReSet();
        face->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkEdge* edge = edges[i];
            if (edge->IsMarked2())
                continue;
            edge->Mark2();
            GkVertex* v = edge->GetVertex();
            if (v) {
                v->Mark2();
                GkVertex* w = edge->GetOtherVertex(v);
                if (w)
                    w->Mark2();
            }
            around.ReSet();
            edge->GetFaces(around);
            for (unsigned long k = 0; k < around.GetSize(); ++k) {
                GkFace* next = around[k];
                if (next && !next->IsMarked2()) {
                    unsigned long at = 0;
                    if (!stack.FindElement(next, at))
                        stack.Add(next);
                }
            }
        }
    }
    return 1000;
}

// The wire walk keeps its own stack: a wire chain of any length is walked
// without the call stack growing with it. Each frame is an edge and how far
// its vertices and their edges have been visited, so edges come out in the
// same depth-first order as a recursion would give.
namespace {

struct WireFrame {
    GkEdge* edge;
    int vertex;               // 0 first vertex, 1 other vertex, 2 done
    GkTA<GkEdge*>* around;    // the edges of the vertex being walked
    unsigned long next;       // the next of those edges to enter
};

} // namespace

long GkTopologyTraverser::CollectWireEdges(GkEdge* start, GkTA<GkEdge*>& edges)
{
    edges.ReSet();
    if (!start || start->IsMarked2() || !start->IsWire())
        return 1000;
    const GkContext& context = *start->GetContext();
    GkTA<WireFrame> stack(context);
    GkTA<GkTA<GkEdge*>*> pool(context); // vertex edge lists, one per depth
    auto enter = [&](GkEdge* edge) {
        edges.Add(edge);
        edge->Mark2();
        WireFrame frame = {edge, 0, nullptr, 0};
        stack.Add(frame);
    };
    enter(start);
    long status = 1000;
    while (stack.GetSize() && status == 1000) {
        const unsigned long depth = stack.GetSize() - 1;
        WireFrame& frame = stack[depth];
        if (frame.around && frame.next < frame.around->GetSize()) {
            GkEdge* next = frame.around->GetAt(frame.next++);
            if (next && !next->IsMarked2() && next->IsWire())
                enter(next);
            continue;
        }
        if (frame.vertex >= 2) {
            stack.RemoveAt(depth, 1);
            continue;
        }
        GkVertex* first = frame.edge->GetVertex();
        GkVertex* v = frame.vertex == 0 ? first : frame.edge->GetOtherVertex(first);
        ++frame.vertex;
        frame.around = nullptr;
        frame.next = 0;
        if (!v || v->IsMarked2() || !v->IsWireVertex())
            continue;
        v->Mark2();
        while (pool.GetSize() <= depth) {
            GkTA<GkEdge*>* list = new GkTA<GkEdge*>(context);
            pool.Add(list);
        }
        GkTA<GkEdge*>* list = pool[depth];
        list->ReSet();
        v->GetEdges(*list);
        frame.around = list;
    }
    for (unsigned long i = 0; i < pool.GetSize(); ++i)
        delete pool[i];
    return status;
}

long GkTopologyTraverser::FaceuseTraversal(GkFaceuse* start, int& closed, GkTA<GkFaceuse*>* collected)
{
    if (!start)
        return 1000;
    GkFaceuse* sbuf[64];
    GkTA<GkFaceuse*> stack(64, sbuf, 0);
    stack.Add(start);
    GkTA<GkLoopuse*> loopuses(*start->GetContext());
    GkTA<GkEdgeuse*> ring(*start->GetContext());
    // A closure walk only asks whether the other side of its start can be
    // reached. It goes breadth first and stops there: an open sheet is then
    // answered from the neighbourhood of the start (out to the nearest open
    // edge and back on the other side), not from a walk over the whole shell.
    int const closureWalk = !collected && m_pClosureStart;
    unsigned long head = 0;
    while (head < stack.GetSize()) {
        GkFaceuse* fu = nullptr;
        if (closureWalk) {
            fu = stack[head++];
        } else {
            fu = stack[stack.GetSize() - 1];
            stack.RemoveAt(stack.GetSize() - 1, 1);
        }
        if (!fu || fu->IsMarked())
            continue;
        if (closureWalk && fu->GetOtherFaceuse() == m_pClosureStart) {
            closed = 0;
            return 1000;
        }
        if (collected)
            collected->Add(fu);
        fu->Mark();
        loopuses.ReSet();
        fu->GetLoopuses(loopuses);
        for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
            if (loopuses[l]->IsVertexLoopuse())
                continue;
            ring.ReSet();
            loopuses[l]->GetEdgeuses(ring);
            for (unsigned long k = 0; k < ring.GetSize(); ++k) {
                GkEdgeuse* radial = ring[k]->GetRadial();
                GkFaceuse* next = radial ? radial->GetFaceuse() : nullptr;
                if (next)
                    stack.Add(next);
            }
        }
    }
    return 1000;
}

long GkTopologyTraverser::FaceuseShellReplacement(GkFaceuse* start, GkShell* target, GkTA<GkFaceuse*>& collected)
{
    if (!start || !target) {
        GK_REPORT(1007);
        return 1007;
    }
    start->NewMark();
    int closed = 0;
    long status = FaceuseTraversal(start, closed, &collected);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < collected.GetSize(); ++i) {
        GkFaceuse* fu = collected[i];
        GkShell* from = fu->GetShell();
        if (from) {
            status = from->Remove(fu);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
        status = target->PostInsert(fu);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

long GkTopologyTraverser::ClosureTraversal(GkFaceuse* start, int& closed)
{
    closed = 0;
    if (!start) {
        GK_REPORT(1007);
        return 1007;
    }
    GkFace* face = start->GetFace();
    if (face) {
        GkTA<GkEdge*> edges(*start->GetContext());
        face->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (edges[i]->IsLamina())
                return 1000;
    }
    start->NewMark();
    m_pClosureStart = start;
    closed = 1;
    long status = FaceuseTraversal(start, closed, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkTopologyTraverser::ShellTraversal(GkVertex* vertex, GkShell* shell, GkTA<GkEdgeuse*>* edgeuses,
                                         GkTA<GkFaceuse*>* faceuses)
{
    if (edgeuses)
        edgeuses->ReSet();
    if (faceuses)
        faceuses->ReSet();
    if (!vertex || !shell) {
        GK_REPORT(1007);
        return 1007;
    }
    const GkContext& context = *vertex->GetContext();
    vertex->NewMark();
    GkTA<GkVertexuse*> uses(context);
    vertex->GetVertexuses(uses);
    GkVertexuse* first = nullptr;
    for (unsigned long i = 0; i < uses.GetSize() && !first; ++i)
        if (uses[i]->GetShell() == shell)
            first = uses[i];
    if (!first)
        return 1000;
    GkVertexuse* sbuf[1024];
    GkTA<GkVertexuse*> stack(1024, sbuf, 0);
    first->Mark();
    stack.Add(first);
    GkTA<GkLoopuse*> loopuses(context);
    GkTA<GkVertexuse*> around(context);
    while (stack.GetSize()) {
        GkVertexuse* vu = stack[stack.GetSize() - 1];
        stack.RemoveAt(stack.GetSize() - 1, 1);
        GkFaceuse* noted = nullptr;
        if (vu->IsEdgeVertexuse()) {
            GkEdgeuse* eu = vu->GetEdgeuse();
            if (!eu) {
                GK_REPORT(1006);
                return 1006;
            }
            if (edgeuses)
                edgeuses->Add(eu);
            GkEdgeuse* mate = eu->GetMate();
            if (!mate) {
                GK_REPORT(1006);
                return 1006;
            }
            if (mate->GetShell() == shell) {
                GkVertexuse* far = mate->GetVertexuse();
                if (!far) {
                    GK_REPORT(1006);
                    return 1006;
                }
                if (!far->IsMarked()) {
                    far->Mark();
                    stack.Add(far);
                }
            }
            if (eu->IsLoopEdgeuse())
                noted = vu->GetFaceuse();
        } else if (vu->IsLoopVertexuse()) {
            noted = vu->GetFaceuse();
        }
        if (noted && !noted->IsMarked()) {
            noted->Mark();
            if (faceuses)
                faceuses->Add(noted);
            GkFace* face = noted->GetFace();
            if (face && !face->IsMarked()) {
                face->Mark();
                loopuses.ReSet();
                noted->GetLoopuses(loopuses);
                for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
                    around.ReSet();
                    loopuses[l]->GetVertexuses(around);
                    for (unsigned long k = 0; k < around.GetSize(); ++k) {
                        GkVertexuse* w = around[k];
                        if (w && !w->IsMarked() && w->GetShell() == shell) {
                            w->Mark();
                            stack.Add(w);
                        }
                    }
                }
            }
        }
        GkVertex* v = vu->GetVertex();
        if (v && !v->IsMarked()) {
            v->Mark();
            around.ReSet();
            v->GetVertexuses(around);
            for (unsigned long k = 0; k < around.GetSize(); ++k) {
                GkVertexuse* w = around[k];
                if (w && !w->IsMarked() && w->GetShell() == shell) {
                    w->Mark();
                    stack.Add(w);
                }
            }
        }
    }
    return 1000;
}

long GkTopologyTraverser::RemoveShell(GkShell* shell, GkShell* target)
{
    if (!shell || !target) {
        GK_REPORT(1007);
        return 1007;
    }
    long status = shell->TransferChildrenTo(target, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}
