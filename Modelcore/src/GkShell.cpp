/*
 * Implements a shell, which holds either a list of faceuses, a wire or a single vertex, as told by
 * its type and head. The getters check that state before they cast the head, since in a wire or
 * vertex shell it is a use outside the counted list. TransferChildrenTo moves wires and faceuses
 * to another shell and changes the target's kind to suit. RayFire finds the region at a point by
 * building a GkShape from the shell's separating faces, choosing the first hit along a ray and
 * asking the B-rep about the segment that leads there.
 */
#include "GkShell.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkObjDelete.h"
#include "GkOwningTopology.h"
#include "GkTopologyTraverserInternal.h"
#include "GkPointClass.h"
#include "GkRegion.h"
#include "GkShape.h"
#include "GkSolutionArray.h"
#include "GkTArray.h"
#include "GkTopologySolver.h"
#include "GkVector3d.h"
#include "GkVertexuse.h"
#include "gkos_math.h"

#include <cmath>

// Type 0 is none of the three kinds, so GetWireEdge and GetVertex return null quietly until a type
// is set.
GkShell::GkShell() : m_lShellType(0) {}

GkShell::~GkShell() {}

long GkShell::GetType() const
{
    return GK_TYPE_SHELL;
}

int GkShell::IsKindOf(long id) const
{
    return id == GK_TYPE_SHELL || GkOwningTopology::IsKindOf(id);
}

void GkShell::Dump() const
{
    gkos_WriteBuffer("GkShell object\n");
}

// The B-rep is reached through the region; a shell without a region has none, and callers must
// test for null.
GkBrep* GkShell::GetBrep() const
{
    GkRegion* region = GetRegion();
    return region ? region->GetBrep() : nullptr;
}

long GkShell::GetFaceuses(GkTA<GkFaceuse*>& faceuses) const
{
    // The head of a wire or vertex shell is a use of another kind, outside
    // the count: refused without handing it out as a faceuse.
    if (m_pHead && !m_pHead->IsKindOf(GK_TYPE_FACEUSE)) {
        faceuses.ReSet();
        GK_REPORT(1001);
        return 1001;
    }
    // A null head passes the test above, so an empty shell comes here as well and is not refused.
    return GetAllAs<GkFaceuse>(faceuses);
}

GkFaceuse* GkShell::GetFirstFaceuse() const
{
    // Unlike GetWireEdge and GetVertex, this reports an error for a shell of another kind, so
    // callers should know the type before asking.
    if (m_lShellType != GK_TYPE_FACEUSE || !m_pHead || !m_pHead->IsKindOf(GK_TYPE_FACEUSE)) {
        GK_REPORT(1001);
        return nullptr;
    }
    return static_cast<GkFaceuse*>(m_pHead);
}

GkEdge* GkShell::GetWireEdge() const
{
    // A shell of another kind is an ordinary answer and gives a silent null. Only a wire shell
    // whose head is not an edgeuse is reported.
    if (m_lShellType != GK_TYPE_EDGEUSE)
        return nullptr;
    if (!m_pHead || !m_pHead->IsKindOf(GK_TYPE_EDGEUSE)) {
        GK_REPORT(1001);
        return nullptr;
    }
    return static_cast<GkEdgeuse*>(m_pHead)->GetEdge();
}

GkVertex* GkShell::GetVertex() const
{
    if (m_lShellType != GK_TYPE_VERTEXUSE)
        return nullptr;
    if (!m_pHead || !m_pHead->IsKindOf(GK_TYPE_VERTEXUSE)) {
        GK_REPORT(1001);
        return nullptr;
    }
    return static_cast<GkVertexuse*>(m_pHead)->GetVertex();
}

// Starts a new round of marks even when the result is empty, so a caller cannot keep marks of its
// own across this call. The marks list a face once though both its sides may be in the shell.
void GkShell::GetFaces(GkTA<GkFace*>& faces) const
{
    faces.ReSet();
    NewMark();
    // Only a faceuse shell's list holds faceuses; the head of a wire or vertex
    // shell names a use of another kind.
    if (m_lShellType != GK_TYPE_FACEUSE || !m_pHead)
        return;
    GkTopology* e = m_pHead;
    unsigned long steps = 0;
    do {
        GkFace* face = static_cast<GkFaceuse*>(e)->GetFace();
        if (face && !face->IsMarked()) {
            face->Mark();
            faces.Add(face);
        }
        // The walk ends at a null link, on return to the head or after m_ulSize elements. With a
        // size of 3 the counter lets the second and third elements through and stops at 3, so
        // damaged links cannot loop forever.
        e = e->GetNext();
    } while (e && e != m_pHead && ++steps < m_ulSize);
}

namespace {

// A wire edge has no faceuse between it and the shell: its primary edgeuse names the shell
// directly as its user.
int my_is_wire_edge_of(GkEdge const* edge, GkShell const* shell)
{
    GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
    return primary && primary->IsShellEdgeuse() && primary->GetUser() == shell;
}

} // namespace

// Adds to the caller's array without emptying it, unlike GetFaces. A shell outside a B-rep adds
// nothing and still returns 1000.
long GkShell::GetWireEdges(GkTA<GkEdge*>& edges) const
{
    GkBrep* brep = GetBrep();
    if (!brep)
        return 1000;
    // A sound edge list (its links agree with its count) is read in place:
    // listing it would copy every edge of the B-rep for the few that are
    // wires, and on such a list the listing reports nothing. Each edge is
    // asked the same tests in the same order either way.
    GkOwningTopology const* const list = brep->GetEdgeList();
    if (gktrav_ListSound(list)) {
        gktrav_EachOfSound<GkEdge>(list, [&](GkEdge* edge) {
            if (my_is_wire_edge_of(edge, this) && edge->IsWire())
                edges.Add(edge);
        });
        return 1000;
    }
    GkEdge* buffer[64];
    GkTA<GkEdge*> all(64, buffer, 0);
    brep->GetEdges(all);
    for (unsigned long i = 0; i < all.GetSize(); ++i) {
        GkEdge* edge = all[i];
        if (edge && my_is_wire_edge_of(edge, this) && edge->IsWire())
            edges.Add(edge);
    }
    return 1000;
}

// With a null edges pointer all wires of this shell move; otherwise only those in the given list
// that hang from this shell, and the rest are ignored. A vertex shell has nothing to move and
// returns before the target is even checked.
long GkShell::TransferChildrenTo(GkShell* target, GkTA<GkEdge*>* edges)
{
    if (IsVertexShell())
        return 1000;
    if (!target) {
        GK_REPORT(1006);
        return 1006;
    }

    GkEdge* wireBuffer[16];
    GkTA<GkEdge*> wires(16, wireBuffer, 0);
    if (edges) {
        for (unsigned long i = 0; i < edges->GetSize(); ++i) {
            GkEdge* edge = (*edges)[i];
            if (edge && my_is_wire_edge_of(edge, this))
                wires.Add(edge);
        }
    } else {
        GetWireEdges(wires);
    }

    if (wires.GetSize()) {
        // A vertex shell that receives wires becomes a wire shell headed by the first wire's
        // edgeuse. The size is 0 because such a head is not a counted list element. A target of
        // another kind keeps its head here.
        if (target->IsVertexShell()) {
            target->m_lShellType = (int32_t)GK_TYPE_EDGEUSE;
            target->m_pHead = wires[0]->GetPrimaryEdgeuse();
            target->m_ulSize = 0;
        }
        if (IsWireShell())
            m_pHead = nullptr;
    }

    GkEdgeuse* useBuffer[16];
    GkTA<GkEdgeuse*> uses(16, useBuffer, 0);
    // The wires had to be collected beforehand: SetUser changes the very user that
    // my_is_wire_edge_of compares with this shell.
    for (unsigned long i = 0; i < wires.GetSize(); ++i) {
        wires[i]->GetEdgeuses(uses);
        for (unsigned long j = 0; j < uses.GetSize(); ++j)
            uses[j]->SetUser(GK_TYPE_SHELL, target);
    }

    // The faceuses are copied out first because Remove below changes the list they are linked in.
    // The kind is tested so that GetFaceuses does not report a wire shell as an error.
    GkFaceuse* faceuseBuffer[64];
    GkTA<GkFaceuse*> faceuses(64, faceuseBuffer, 0);
    if (IsFaceuseShell())
        GetFaceuses(faceuses);
    // Faceuses take precedence over wires. A vertex target given one wire and two faceuses first
    // becomes a wire shell above, then a faceuse shell with an empty list here. The wire is still
    // found, since GetWireEdges goes by the user of the edge and not by the head.
    if (faceuses.GetSize() && (target->IsVertexShell() || target->IsWireShell())) {
        target->m_lShellType = (int32_t)GK_TYPE_FACEUSE;
        target->m_pHead = nullptr;
        target->m_ulSize = 0;
    }
    for (unsigned long i = 0; i < faceuses.GetSize(); ++i) {
        long status = Remove(faceuses[i]);
        if (status != 1000) {
            GK_REPORT(status);
            continue;
        }
        status = target->PostInsert(faceuses[i]);
        if (status != 1000)
            GK_REPORT(status);
    }

    // Reached with no head when the target was of none of the three kinds, or when no faceuse
    // could be inserted.
    if (!target->m_pHead && wires.GetSize()) {
        target->m_lShellType = (int32_t)GK_TYPE_EDGEUSE;
        target->m_pHead = wires[0]->GetPrimaryEdgeuse();
        target->m_ulSize = 0;
    }
    return 1000;
}

// Returns an index into the hits. For an empty array it is 0, which names no element, so the count
// has to be checked first, as RayFire does.
unsigned long GkShell::ChooseRayFireHit(const GkSolutionArray& hits)
{
    unsigned long count = hits.GetSize();
    GkSolution const* data = hits.GetDataArray();
    unsigned long best = 0;
    for (unsigned long i = 1; i < count; ++i) {
        GkSolution const& s = data[i];
        GkSolution const& b = data[best];
        // Take distances 5, 2 and 2.0000005 with 2, 2 and 1 parameters. The second hit wins by a
        // gap of -3; the third lies within 1e-6 of it and wins by having fewer parameters.
        double gap = s.m_sStart.m_dValue - b.m_sStart.m_dValue;
        if (std::fabs(gap) < 1e-6) {
            // One place on the ray: the lower-dimensional element decides,
            // so that a ray through an edge or a vertex is resolved there.
            if (s.m_lNumParameters < b.m_lNumParameters) {
                best = i;
                continue;
            }
            if (s.m_lNumParameters > b.m_lNumParameters)
                continue;
            // With equal parameter counts the smaller first parameter decides. Hits without
            // parameters have nothing to compare, so the earlier one stays.
            if (s.m_lNumParameters > 0 && s.m_sStart.m_dParameters[0] < b.m_sStart.m_dParameters[0])
                best = i;
            continue;
        }
        // Parameters of different places (or of different elements) say
        // nothing about which comes first along the ray.
        if (gap < 0.0)
            best = i;
    }
    return best;
}

// A ray that hits nothing is a success with a null region and an unknown point class. If a step
// before the hits are examined fails, neither output is touched.
long GkShell::RayFire(const GkVector3d& point, const GkVector3d& direction, GkRegion*& region,
                      GkPointClass& pointClass) const
{
    GkBrep* brep = GetBrep();
    if (!brep || !m_pContext) {
        GK_REPORT(1006);
        return 1006;
    }
    GkExtent3d box;
    long status = brep->CalculateBoundingBox(box, 1);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d centre;
    double radius = 0.0;
    box.ComputeSphereBound(centre, radius);
    // Only the direction survives Unitize: radius 5 and direction (0, 0, 2) give (0, 0, 20), then
    // (0, 0, 1). The unit length matters below, where point + ray * distance must land on the hit.
    GkVector3d ray = (point + direction * (2.0 * radius)) - point;
    status = ray.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }

    // A face with both sides in this shell hangs inside the region and
    // separates nothing.
    NewMark();
    GkFace* faceBuffer[64];
    GkTA<GkFace*> faces(64, faceBuffer, 0);
    if (m_lShellType == GK_TYPE_FACEUSE && m_pHead) {
        GkTopology* e = m_pHead;
        unsigned long steps = 0;
        do {
            GkFaceuse* faceuse = static_cast<GkFaceuse*>(e);
            GkFace* face = faceuse->GetFace();
            if (face && !face->IsMarked()) {
                face->Mark();
                // A face goes into the shape only if its other side belongs to a different owner.
                // The marks are no longer needed after this loop, which matters because the
                // GkShape constructor starts a new round.
                GkFaceuse* other = faceuse->GetOtherFaceuse();
                if (other && other->GetOwner() != this)
                    faces.Add(face);
            }
            e = e->GetNext();
        } while (e && e != m_pHead && ++steps < m_ulSize);
    }

    // Only faces are given, yet edges and vertices can be hit too, because GkShape files the
    // boundary of each face.
    GkTA<GkBrep*> noBreps(0, nullptr, 0);
    GkTA<GkEdge*> noEdges(0, nullptr, 0);
    GkTA<GkVertex*> noVertices(0, nullptr, 0);
    // Made in the context: the shape's arrays take their pool from it.
    GkShape* shape = new (*m_pContext) GkShape(noBreps, faces, noEdges, noVertices);
    GkObjDelete shapeGuard(shape);
    GkSolution hitBuffer[64];
    GkSolutionArray hits(64, hitBuffer);
    status = GkTopologySolver::ShapePointSolve(shape, point, 8, 1, brep->GetTolerance(), 1e20, &ray, hits);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (hits.GetSize() == 0) {
        region = nullptr;
        pointClass.SetPointClass(GK_POINT_UNKNOWN);
        return 1000;
    }

    GkSolution const& hit = hits.GetDataArray()[ChooseRayFireHit(hits)];
    // The limit below grows with the coordinates: when GetMaxDimension gives 999, distances under
    // 1e-9 count as lying on the shell.
    double distance = hit.m_sStart.m_dValue;
    if (distance < -1e-12) {
        region = nullptr;
        pointClass.SetPointClass(GK_POINT_UNKNOWN);
    }
    // The point lies on the shell: no side to tell.
    if (distance < 1e-12 * (1.0 + point.GetMaxDimension()))
        return 1001;

    status = pointClass.LoadFromIntersection(hit.m_pObjects[0], hit.m_sStart, 0);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkBSplineCurve* segment = nullptr;
    status = GkBSplineCurve::CreateLineSegment(*m_pContext, 3, point, point + ray * distance, segment, 0);
    // The guard stands before the status check so that a segment made by a failing call is covered
    // on the early return as well.
    GkObjDelete guard(segment);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (!segment) {
        GK_REPORT(1006);
        return 1006;
    }
    // The segment runs from the point to the hit, and the point class loaded from that hit goes in
    // with it. On this path the region is filled in only here.
    status = brep->LocalCurveSector(*segment, segment->GetNaturalInterval(), 2, pointClass, region);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

void GkShell::Draw() const {}
