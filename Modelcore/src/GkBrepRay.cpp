// Rays fired at a B-rep for the host: a plain hit test, and the face hits
// with their surface parameters and side-turned normals.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTopologySolver.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

namespace {

// Sends the status and source line to gkos_ErrorMessage under the name GkBrep and hands the status
// back unchanged, so a failed check can report and return in one statement.
long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrep", line, (unsigned short const*)0);
    return status;
}
// The macro holds the return itself, so it leaves the function that uses it, and __LINE__ gives
// the line of the failed check.
#define GKBREP_FAIL(status) return my_report((status), __LINE__)

// One result: the face, (u, v) and the normal turned to the face's side.
long my_add_hit(GkBrep const* brep, GkFace* face, GkVector2d uv, double value, GkSolutionArray& hits)
{
    GkSurface* surface = face->GetSurface();
    if (!surface)
        GKBREP_FAIL(1006);
    GkVector3d normal;
    long status = surface->EvaluateNormal(uv, 1, 1, normal);
    if (status != 1000)
        GKBREP_FAIL(status);
    // A normal of almost no length stays unscaled, which keeps the division away from zero.
    if (normal.Length() > 1e-12)
        normal = (1.0 / normal.Length()) * normal;
    // The chain stops at the first missing link. Without an upward use or a shell there is no side
    // to judge by, and the surface normal is kept as it is.
    GkFaceuse* upward = face->GetUpwardFaceuse();
    GkShell* shell = upward ? upward->GetShell() : nullptr;
    GkRegion* region = shell ? shell->GetRegion() : nullptr;
    // Turned only when the surface normal points into material: a void
    // cavity is outside the solid as the infinite region is.
    if (shell && region != brep->GetInfiniteRegion() && !(region && region->IsVoid()))
        normal = -1.0 * normal;
    GkSolution hit;
    hit.m_lType = GK_ST_SINGLE_VALUE;
    // Slots 0 and 1 carry u and v, slots 2 to 4 the normal. The count here must match the slots
    // filled below.
    hit.m_lNumParameters = 5;
    hit.m_lNumObjects = 1;
    hit.m_pObjects[0] = face;
    hit.m_sStart.m_dValue = value;
    hit.m_sStart.m_dParameters[0] = uv.x;
    hit.m_sStart.m_dParameters[1] = uv.y;
    hit.m_sStart.m_dParameters[2] = normal.x;
    hit.m_sStart.m_dParameters[3] = normal.y;
    hit.m_sStart.m_dParameters[4] = normal.z;
    hits.Add(hit);
    return 1000;
}

} // namespace

long GkBrep::RayHitTest(GkVector3d const& point, GkVector3d const& direction, int& hit)
{
    // Cleared before the first check, so the caller reads 0 after a failure as well.
    hit = 0;
    GkVector3d unit = direction;
    long status = unit.Unitize();
    if (status != 1000)
        GKBREP_FAIL(status);
    GkSolution buffer[4];
    GkSolutionArray solutions(4, buffer);
    status = GkTopologySolver::BrepPointSolve(this, point, 8, 0, m_dTolerance, 1e20, &unit, solutions);
    if (status != 1000)
        GKBREP_FAIL(status);
    hit = solutions.GetSize() ? 1 : 0;
    return 1000;
}

// Works in two passes over one set of solutions. The first turns face solutions into hits; the
// second runs when the first added none, and maps edge and vertex solutions to a face that uses
// them. A null direction solves from the point itself, and its hits carry the value 0.
long GkBrep::RayIntersection(GkVector3d const& point, GkVector3d const* direction, double tolerance, double offset,
                             GkSolutionArray& hits) const
{
    hits.ReSet();
    GkVector3d start = point;
    // The direction is not unitized here, so its length scales the offset: length 2 with offset
    // 0.5 moves the start by 1.
    if (direction)
        start = point + offset * (*direction);
    GkSolution buffer[16];
    GkSolutionArray solutions(16, buffer);
    long status = GkTopologySolver::BrepPointSolve(this, start, direction ? 8 : 0, 1, tolerance, 1e20, direction,
                                                   solutions);
    if (status != 1000)
        GKBREP_FAIL(status);
    // With a B-rep tolerance of 0.001, a solver value of 5 is reported as 4.998.
    auto valueOf = [&](GkSolution const& s) { return direction ? s.m_sStart.m_dValue - 2.0 * m_dTolerance : 0.0; };
    unsigned long const before = hits.GetSize();
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        GkSolution const s = solutions.GetAt(i);
        GkObject* object = s.m_pObjects[0];
        if (!object || !object->IsKindOf(GK_TYPE_FACE))
            continue;
        // A failure in my_add_hit was already reported there, so its status is passed on without a
        // second report.
        status = my_add_hit(this, static_cast<GkFace*>(object),
                            GkVector2d(s.m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[1]), valueOf(s), hits);
        if (status != 1000)
            return status;
    }
    // One face hit is enough to skip the edge and vertex solutions.
    if (hits.GetSize() != before || !solutions.GetSize())
        return 1000;
    GkTA<GkEdgeuse*> uses(*GetContext());
    GkTA<GkVertexuse*> vuses(*GetContext());
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        GkSolution const s = solutions.GetAt(i);
        GkObject* object = s.m_pObjects[0];
        GkFace* face = nullptr;
        GkVector2d uv;
        if (object && object->IsKindOf(GK_TYPE_EDGE)) {
            GkEdge* edge = static_cast<GkEdge*>(object);
            uses.ReSet();
            edge->GetEdgeuses(uses);
            GkEdgeuse* use = nullptr;
            // The first loop use decides the face, so an edge solution gives at most one hit even
            // where several faces meet.
            for (unsigned long k = 0; k < uses.GetSize() && !use; ++k)
                if (uses[k]->IsLoopEdgeuse())
                    use = uses[k];
            if (!use)
                continue;
            GkExtent1d const interval = edge->GetInterval();
            // NormalizedEvaluate takes a fraction of the interval: parameter 3 on an edge running
            // from 2 to 6 becomes 0.25.
            double const span = interval.m_dMax - interval.m_dMin;
            // A degenerate interval has no direction to measure along: its start.
            double const t = span > 0.0 ? (s.m_sStart.m_dParameters[0] - interval.m_dMin) / span : 0.0;
            GkVector3d onTrim;
            status = use->NormalizedEvaluate(t, 1, onTrim, nullptr);
            if (status != 1000)
                GKBREP_FAIL(status);
            uv = GkVector2d(onTrim.x, onTrim.y);
            face = use->GetFace();
        } else if (object && object->IsKindOf(GK_TYPE_VERTEX)) {
            GkVertex* vertex = static_cast<GkVertex*>(object);
            vuses.ReSet();
            vertex->GetVertexuses(vuses);
            // Stops at the first use that has a face and yields a (u, v) point; uses without
            // either are passed over.
            for (unsigned long k = 0; k < vuses.GetSize() && !face; ++k) {
                GkFaceuse* faceuse = vuses[k]->GetFaceuse();
                if (faceuse && faceuse->GetFace() && vuses[k]->ComputeUVPoint(uv) == 1000)
                    face = faceuse->GetFace();
            }
        }
        if (!face)
            continue;
        GkExtent2d const domain = face->GetUVDomain();
        // Clamps to the face's domain, since a point taken from an edge or vertex may lie slightly
        // outside: with a domain of 0 to 1, u = 1.0000001 becomes 1.
        uv.x = uv.x < domain.GetMin().x ? domain.GetMin().x : (uv.x > domain.GetMax().x ? domain.GetMax().x : uv.x);
        uv.y = uv.y < domain.GetMin().y ? domain.GetMin().y : (uv.y > domain.GetMax().y ? domain.GetMax().y : uv.y);
        status = my_add_hit(this, face, uv, valueOf(s), hits);
        if (status != 1000)
            return status;
    }
    return 1000;
}
