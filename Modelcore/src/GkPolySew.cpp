// Sewing a polygon model that lies in a face's parameter plane: rectangles
// and boundary polygons made one by one come out sharing manifold edges.

#include "GkPoly.h"

#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkGrid2D.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

struct my_GridOwner {
    GkGrid2D* grid = nullptr;
    ~my_GridOwner() { delete grid; }
};

// A grid over the model's x-y box holding, once per vertex, one lamina edge
// that starts there.
void my_fill_grid(GkPolyBrep* brep, const GkExtent3d& box, const GkTA<GkPolyEdge*>& lamina,
                  const std::set<GkPolyEdge*>& dead, my_GridOwner& owner)
{
    unsigned long counts[2];
    counts[0] = counts[1] = lamina.GetSize() <= 99 ? 10 : 30;
    // Large models get finer grids, about four edges a cell, so that a
    // search stays local however many polygons there are.
    const unsigned long fine = (unsigned long)std::sqrt((double)lamina.GetSize() / 4.0);
    if (fine > counts[0])
        counts[0] = counts[1] = fine;
    GkExtent2d flat(GkVector2d(box.GetMin().x, box.GetMin().y), GkVector2d(box.GetMax().x, box.GetMax().y));
    delete owner.grid;
    owner.grid = new (*brep->GetContext()) GkGrid2D(flat, counts);
    std::set<GkPolyVertex*> filed;
    for (unsigned long i = 0; i < lamina.GetSize(); ++i) {
        GkPolyEdge* e = lamina[i];
        if (dead.count(e) || !e->GetStartVertex())
            continue;
        if (filed.insert(e->GetStartVertex()).second)
            owner.grid->AddPointObject(e, e->GetStartPoint());
    }
}

GkExtent3d my_grown(const GkVector3d& a, const GkVector3d& b, double by)
{
    GkExtent3d box(a);
    box.AddPoint3d(b);
    box.ExpandAbsolute(by);
    return box;
}

} // namespace

long GkPolyBrep::Sew2D(double tolerance, unsigned long& glued, unsigned long& second)
{
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    glued = 0;
    second = 0;
    GkExtent3d box;
    CalculateBoundingBox(box);
    box.ExpandAbsolute(tolerance);
    GkTA<GkPolyEdge*> lamina(0, nullptr, 0);
    GetLaminaPolyEdges(lamina);
    // Edges made degenerate by merging, and edges deleted on the way.
    std::set<GkPolyEdge*> dead;

    // Coincident vertices merge.
    {
        my_GridOwner grid;
        my_fill_grid(this, box, lamina, dead, grid);
        for (unsigned long i = 0; i < lamina.GetSize(); ++i) {
            GkPolyEdge* e = lamina[i];
            if (dead.count(e))
                continue;
            GkPolyVertex* v = e->GetStartVertex();
            GkTA<GkPolyEdge*> found(0, nullptr, 0);
            grid.grid->GetObjectsInBox(my_grown(v->GetPoint(), v->GetPoint(), 100.0 * v->GetTolerance()), found);
            for (unsigned long k = 0; k < found.GetSize(); ++k) {
                GkPolyEdge* c = found[k];
                if (dead.count(c))
                    continue;
                GkPolyVertex* w = c->GetStartVertex();
                if (!w || w == v)
                    continue;
                if (v->GetPoint().DistanceBetween(w->GetPoint()) < v->GetTolerance() + w->GetTolerance()) {
                    GkTA<GkPolyEdge*> collapsed(0, nullptr, 0);
                    GlueVertices(v, w, collapsed);
                    for (unsigned long m = 0; m < collapsed.GetSize(); ++m)
                        dead.insert(collapsed[m]);
                }
            }
        }
    }

    // Vertices lying on the inside of an open edge are inserted into it.
    {
        my_GridOwner grid;
        my_fill_grid(this, box, lamina, dead, grid);
        for (unsigned long i = 0; i < lamina.GetSize(); ++i) {
            GkPolyEdge* e = lamina[i];
            if (dead.count(e) || !e->IsLamina())
                continue;
            GkPolyVertex* s = e->GetStartVertex();
            GkPolyVertex* t = e->GetEndVertex();
            if (!s || !t || s == t)
                continue;
            const GkVector3d S = s->GetPoint(), T = t->GetPoint();
            GkTA<GkPolyEdge*> found(0, nullptr, 0);
            grid.grid->GetObjectsInBox(my_grown(S, T, 100.0 * e->GetTolerance()), found);
            std::vector<std::pair<double, GkPolyVertex*>> on;
            std::set<GkPolyVertex*> seen;
            for (unsigned long k = 0; k < found.GetSize(); ++k) {
                if (dead.count(found[k]))
                    continue;
                GkPolyVertex* u = found[k]->GetStartVertex();
                if (!u || u == s || u == t || !seen.insert(u).second)
                    continue;
                double distance = 0.0, param = 0.0;
                if (!gkgu_IsPointOnSegment(S, T, u->GetPoint(), u->GetTolerance() + e->GetTolerance(), distance,
                                           param))
                    continue;
                param = std::min(1.0, std::max(0.0, param));
                const GkVector3d foot = S + param * (T - S);
                if (foot.DistanceBetween(S) < u->GetTolerance() + s->GetTolerance() ||
                    foot.DistanceBetween(T) < u->GetTolerance() + t->GetTolerance()) {
                    GK_POLY_REPORT(1001);
                    continue;
                }
                auto at = std::upper_bound(on.begin(), on.end(), param,
                                           [](double p, const std::pair<double, GkPolyVertex*>& x) { return p < x.first; });
                on.insert(at, {param, u});
            }
            GkPolyEdge* current = e;
            for (auto& entry : on) {
                GkPolyFace* face = current->GetPolyFace();
                if (!face) {
                    GK_POLY_REPORT(1006);
                    return 1006;
                }
                GkPolyEdge* next = nullptr;
                GkPolyVertex* made = nullptr;
                if (face->MakeVertexSplitPolyEdge(current, entry.second->GetPoint(), next, made) != 1000 || !next)
                    continue;
                current = next;
                GkTA<GkPolyEdge*> collapsed(0, nullptr, 0);
                GlueVertices(entry.second, made, collapsed);
                for (unsigned long m = 0; m < collapsed.GetSize(); ++m)
                    dead.insert(collapsed[m]);
            }
        }
    }

    // Short edges collapse; faces left with two edges or fewer go.
    {
        GkTA<GkPolyEdge*> edges(0, nullptr, 0);
        GetPolyEdges(edges);
        std::set<GkPolyFace*> touched;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkPolyEdge* e = edges[i];
            if (dead.count(e) || !e->GetPolyLoop() || e->GetCCWPolyEdge() == e)
                continue;
            if (!(e->Length() < tolerance))
                continue;
            GkPolyFace* face = e->GetPolyFace();
            if (SqueezeEdge(e, e->GetStartVertex(), 0) == 1000) {
                dead.insert(e);
                if (face)
                    touched.insert(face);
            }
        }
        for (GkPolyFace* face : touched) {
            GkTA<GkPolyEdge*> left(0, nullptr, 0);
            face->GetPolyEdges(left);
            if (left.GetSize() <= 2) {
                for (unsigned long m = 0; m < left.GetSize(); ++m)
                    dead.insert(left[m]);
                DeletePolyFace(face);
            }
        }
    }

    // Open edges that join the same two vertices in opposite directions are
    // glued.
    lamina.ReSet();
    GetLaminaPolyEdges(lamina);
    std::set<GkPolyEdge*> gone;
    for (unsigned long i = 0; i < lamina.GetSize(); ++i) {
        GkPolyEdge* e = lamina[i];
        if (gone.count(e) || !e->IsLamina())
            continue;
        GkPolyVertex* s = e->GetStartVertex();
        GkPolyVertex* t = e->GetEndVertex();
        if (!s || !t || s == t)
            continue;
        GkVector3d d = t->GetPoint() - s->GetPoint();
        if (d.Unitize() != 1000)
            continue;
        GkTA<GkPolyEdge*> starting(0, nullptr, 0);
        t->GetStartingPolyEdges(starting);
        for (unsigned long k = 0; k < starting.GetSize(); ++k) {
            GkPolyEdge* c = starting[k];
            if (c == e || c->GetEndVertex() != s || !c->IsLamina())
                continue;
            GkVector3d cd = c->GetEndPoint() - c->GetStartPoint();
            const double length = cd.Length();
            if (!(length > 0.0) || d.Dot(cd) / length > -0.99)
                continue;
            GkOrTy orientation = 0;
            double distance = 0.0;
            if (!e->IsCoincidentWith(tolerance, c, orientation, &distance) || orientation != 2)
                continue;
            GkTA<GkPolyEdge*> collapsed(0, nullptr, 0);
            GlueEdges(e, c, 2, collapsed, nullptr);
            gone.insert(c);
            ++glued;
            break;
        }
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkPolyBrep::Sew(double tolerance, int, int, int, unsigned long& gluedCount, unsigned long& openCount, int, int,
                     double*)
{
    gluedCount = 0;
    openCount = 0;
    unsigned long second = 0;
    // The parameter-plane sewing compares points in full 3D; its grid only
    // files them by x and y.
    long status = Sew2D(tolerance, gluedCount, second);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    GkTA<GkPolyEdge*> open(0, nullptr, 0);
    GetLaminaPolyEdges(open);
    openCount = open.GetSize();
    return 1000;
}
