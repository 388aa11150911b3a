#include "GkVertex.h"

#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkTArray.h"
#include "GkTopologyWalkInternal.h"
#include "GkVertexInternal.h"
#include "GkVertexuse.h"

#include <cstdint>
#include <cstdio>

namespace {

void my_collect(const GkVertex* vertex, GkTA<GkVertexuse*>& uses) { gktopo_CollectChildren(vertex, uses); }

// Calls visit with each vertexuse of the ring, in ring order, under the
// same guard as my_collect; a visit that answers true ends the walk. No
// array is filled: most callers look at each use once and keep little.
template <class Visit> void my_each_use(const GkVertex* vertex, Visit visit)
{
    gktopo_EachChild<GkVertexuse>(vertex, visit);
}

// AddUnique for a list this walk fills from empty by Add alone, so that its
// size never passes its room: the elements are read from the data directly,
// without the index checks of GetAt, which could then neither report nor
// miss. The vertex collectors add one element per use this way.
template <class T> void my_add_unique(GkTA<T*>& list, T* element)
{
    T* const* data = list.GetDataArray();
    unsigned long const size = list.GetSize();
    for (unsigned long i = 0; i < size; ++i)
        if (data[i] == element)
            return;
    list.Add(element);
}

} // namespace

GkVertex::GkVertex() : m_sPoint(0.0, 0.0, 0.0), m_dTolerance(0.0) {}

GkVertex::~GkVertex() {}

long GkVertex::GetType() const { return GK_TYPE_VERTEX; }

int GkVertex::IsKindOf(long id) const { return id == GK_TYPE_VERTEX || GkOwningTopology::IsKindOf(id); }

void GkVertex::Dump() const
{
    char text[256];
    snprintf(text, sizeof text, "GkVertex - 0x%lx, dTol=%16.16lf\n", (unsigned long)(uintptr_t)this, m_dTolerance);
    gkos_WriteBuffer(text);
    m_sPoint.Dump();
    gkos_WriteBuffer("\n");
}

void GkVertex::Draw() const { m_sPoint.Draw(nullptr); }

long GkVertex::OutputGraphics() const { return 1000; }

GkBrep* GkVertex::GetBrep() const
{
    GkVertexuse* primary = static_cast<GkVertexuse*>(GetList());
    GkShell* shell = primary ? primary->GetShell() : nullptr;
    if (!shell) {
        GK_REPORT(1001);
        return nullptr;
    }
    return shell->GetBrep();
}

long GkVertex::SetTolerance(double tolerance, int onlyIfLarger)
{
    if (onlyIfLarger && m_dTolerance > tolerance)
        return 1000;
    m_dTolerance = tolerance;
    return 1000;
}

long GkVertex::GetVertexuses(GkTA<GkVertexuse*>& vertexuses) const { return GetAllAs<GkVertexuse>(vertexuses); }

// ---- tests ----------------------------------------------------------------------------------

int GkVertex::IsLaminaVertex() const
{
    // The edges met in GetEdges' order, each asked as it is met, up to the
    // first lamina one: an edge met again gives the same answer, and sewing
    // asks this of every vertex at every attempt.
    int lamina = 0;
    my_each_use(this, [&lamina](GkVertexuse* use) {
        if (!use->IsEdgeVertexuse())
            return false;
        GkEdgeuse* eu = static_cast<GkEdgeuse*>(use->GetUser());
        GkEdge* edge = eu ? static_cast<GkEdge*>(eu->GetOwner()) : nullptr;
        lamina = edge && edge->IsLamina();
        return lamina != 0;
    });
    return lamina;
}

int GkVertex::IsWireVertex() const
{
    GkEdge* buffer[32];
    GkTA<GkEdge*> edges(32, buffer, 0);
    GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (!edges[i]->IsWire())
            return 0;
    return 1;
}

int GkVertex::IsTopologicalVertex() const
{
    GkEdge* buffer[32];
    GkTA<GkEdge*> edges(32, buffer, 0);
    GetEdges(edges);
    if (edges.GetSize() != 2)
        return 0;
    GkEdge* e1 = edges[0];
    GkEdge* e2 = edges[1];
    GkExtent1d i1 = e1->GetInterval();
    GkExtent1d i2 = e2->GetInterval();
    if (e1->GetCurve() == e2->GetCurve()) {
        GkVertex* s1 = e1->GetStartVertex();
        GkVertex* o1 = s1 ? e1->GetOtherVertex(s1) : nullptr;
        GkVertex* s2 = e2->GetStartVertex();
        GkVertex* o2 = s2 ? e2->GetOtherVertex(s2) : nullptr;
        if (s1 == o2 && s1 == this)
            return gkos_Fabs(i1.GetMin() - i2.GetMax()) < 1e-12 * (gkos_Fabs(i1.GetMin()) + 1.0) ? 1 : 0;
        if (s2 == o1 && s2 == this)
            return gkos_Fabs(i1.GetMax() - i2.GetMin()) < 1e-12 * (gkos_Fabs(i1.GetMax()) + 1.0) ? 1 : 0;
        return 0;
    }
    const GkCurve* c1 = e1->GetCurve();
    const GkCurve* c2 = e2->GetCurve();
    if (!c1 || !c2 || !c1->IsKindOf(GK_TYPE_LINE) || !c2->IsKindOf(GK_TYPE_LINE))
        return 0;
    GkVector3d d1[2], d2[2];
    long status = c1->Evaluate(i1.GetMin(), 1, 1, d1);
    if (status == 1000)
        status = c2->Evaluate(i2.GetMin(), 1, 1, d2);
    if (status != 1000) {
        GK_REPORT(status);
        return 0;
    }
    return (d1[1] * d2[1]).LengthSquared() <= 1e-24 ? 1 : 0;
}

int GkVertex::AreEdgesTangent(const GkEdge* edge1, const GkEdge* edge2, double angleTolerance) const
{
    GkVector3d t1, t2;
    long status;
    if (edge1->GetStartVertex() == this) {
        status = edge1->GetEndTangent(1, t1);
    } else {
        status = edge1->GetEndTangent(0, t1);
        t1 = -1.0 * t1;
    }
    if (status != 1000)
        GK_REPORT(status);
    if (edge2->GetStartVertex() == this) {
        status = edge2->GetEndTangent(1, t2);
        t2 = -1.0 * t2;
    } else {
        status = edge2->GetEndTangent(0, t2);
    }
    if (status != 1000)
        GK_REPORT(status);
    double angle = 0.0;
    status = t1.AngleBetween(t2, angle);
    if (status != 1000) {
        GK_REPORT(status);
        return 0;
    }
    return angleTolerance > angle * 180.0 / 3.141592653589793 ? 1 : 0;
}

// ---- collectors -------------------------------------------------------------------------------

void GkVertex::GetEdges(GkTA<GkEdge*>& edges) const
{
    edges.ReSet();
    my_each_use(this, [&edges](GkVertexuse* use) {
        if (!use->IsEdgeVertexuse())
            return false;
        // An edge's vertexuse is used by its edgeuse, which the edge owns.
        GkEdgeuse* eu = static_cast<GkEdgeuse*>(use->GetUser());
        GkEdge* edge = eu ? static_cast<GkEdge*>(eu->GetOwner()) : nullptr;
        if (edge)
            my_add_unique(edges, edge);
        return false;
    });
}

void GkVertex::GetCommonEdges(GkVertex* other, GkTA<GkEdge*>& edges) const
{
    edges.ReSet();
    if (!other)
        return;
    GkEdge* mineBuffer[32];
    GkTA<GkEdge*> mine(32, mineBuffer, 0);
    GetEdges(mine);
    GkEdge* theirsBuffer[32];
    GkTA<GkEdge*> theirs(32, theirsBuffer, 0);
    other->GetEdges(theirs);
    for (unsigned long i = 0; i < theirs.GetSize(); ++i) {
        unsigned long where;
        if (mine.FindElement(theirs[i], where))
            edges.Add(theirs[i]);
    }
}

void GkVertex::GetFaces(GkTA<GkFace*>& faces) const
{
    faces.ReSet();
    my_each_use(this, [&faces](GkVertexuse* use) {
        if (use->IsShellVertexuse())
            return false;
        GkFaceuse* faceuse = use->GetFaceuse();
        GkFace* face = faceuse ? faceuse->GetFace() : nullptr;
        if (face)
            my_add_unique(faces, face);
        return false;
    });
}

void GkVertex::GetRegions(GkTA<GkRegion*>& regions) const
{
    regions.ReSet();
    my_each_use(this, [&regions](GkVertexuse* use) {
        GkShell* shell = use->GetShell();
        GkRegion* region = shell ? shell->GetRegion() : nullptr;
        if (region)
            my_add_unique(regions, region);
        return false;
    });
}

long GkVertex::GetShellInRegion(const GkRegion* region, GkShell*& shell) const
{
    long status = 1001;
    my_each_use(this, [&](GkVertexuse* use) {
        GkShell* s = use->GetShell();
        if (!(s && s->GetRegion() == region))
            return false;
        shell = s;
        status = 1000;
        return true;
    });
    return status;
}

// ---- editing ------------------------------------------------------------------------------------

GkVertexuse* GkVertex::FindAndRemoveVertexuseByEdge(GkEdge* edge)
{
    GkVertexuse* buffer[20];
    GkTA<GkVertexuse*> uses(20, buffer, 0);
    my_collect(this, uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkEdgeuse* eu = uses[i]->GetEdgeuse();
        if (eu && eu->GetEdge() == edge) {
            Remove(uses[i]);
            return uses[i];
        }
    }
    return nullptr;
}

namespace {

// The largest distance from the vertex to the ends of its edgeuses, fitted
// into its tolerance. With once, an end already measured (the same edge in
// the same sense evaluates the same point) is not evaluated again; past the
// table's room an end is evaluated again, which changes nothing.
long my_fit_tolerance(GkVertex& vertex, bool once)
{
    const GkEdge* edges[16];
    GkOrTy senses[16];
    unsigned long known = 0;
    double d = 0.0;
    long status = 1000;
    GkVector3d const at = vertex.GetPoint();
    my_each_use(&vertex, [&](GkVertexuse* use) {
        if (!use->IsEdgeVertexuse())
            return false;
        GkEdgeuse* eu = static_cast<GkEdgeuse*>(use->GetUser());
        if (!eu) {
            status = 1006;
            return true;
        }
        const GkEdge* edge = once ? eu->GetEdge() : nullptr;
        GkOrTy const sense = once ? eu->GetOrientation() : GkOrTy();
        if (edge)
            for (unsigned long k = 0; k < known; ++k)
                if (edges[k] == edge && senses[k] == sense)
                    return false;
        GkVector3d point;
        status = eu->NormalizedEvaluate(0.0, 0, point, nullptr);
        if (status != 1000)
            return true;
        if (edge && known < 16) {
            edges[known] = edge;
            senses[known] = sense;
            ++known;
        }
        double distance = (point - at).Length();
        if (distance > d)
            d = distance;
        return false;
    });
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (d > 0.5 * vertex.GetTolerance())
        vertex.SetTolerance(2.0 * d, 1);
    return 1000;
}

} // namespace

long GkVertex::UpdateTolerance()
{
    return my_fit_tolerance(*this, false);
}

long gkvtx_UpdateToleranceOnce(GkVertex& vertex)
{
    return my_fit_tolerance(vertex, true);
}
