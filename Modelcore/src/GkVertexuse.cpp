/*
 * Answers where a vertex use belongs and where its vertex lies on a face. The owner sits untyped
 * in m_pUser, and the kind tests (edge, loop or shell use) decide which cast is valid, so each
 * getter tests the kind before it climbs towards the loop, face or shell. ComputeUVPoint climbs to
 * the face and solves for the surface parameters of the vertex point through my_global_solve or a
 * local solve. It can also enlarge the vertex's tolerance, which other users of that vertex then
 * see.
 */
#include "GkVertexuse.h"

#include "GkCacheMgr.h"
#include "GkEdgeuse.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkShell.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkTArray.h"
#include "GkVertex.h"

namespace {

// The cache the surface's point solves run through: the face's trimmed-surface
// cache when one exists, else the surface's own, made on first use.
GkSurfaceCache* my_surface_cache(const GkSurface* surface)
{
    GkCacheObj* cache = GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface);
    if (!cache)
        cache = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, surface);
    return static_cast<GkSurfaceCache*>(cache);
}

// A global point solve over the face's domain with the cache held in the
// state a plain surface cache is made in: no implanted trims, boundary curves
// processed.
long my_global_solve(const GkSurface* surface, const GkExtent2d& domain, GkSolverOperationType operation,
                     const GkVector3d& point, double tolerance, GkSolutionRequestedType requested,
                     GkSolutionArray& solutions)
{
    GkSurfaceCache* cache = my_surface_cache(surface);
    if (!cache) {
        GK_REPORT(1006);
        return 1006;
    }
    // These three locals are destroyed in reverse order, so both flag changes end before the hold
    // on the cache does.
    GkCacheCheckOutIn held(cache);
    GkTemporaryChangeValue<int> noTrims(cache->m_bTrimsImplanted, 0);
    GkTemporaryChangeValue<int> boundaries(cache->m_bProcessBoundaryCurves, 1);
    long status = surface->GlobalPointSolve(domain, operation, point, tolerance, nullptr, requested, solutions);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // An empty result counts as a failure, so callers may read solutions[0] whenever the status is
    // 1000.
    if (solutions.GetSize() == 0) {
        GK_REPORT(1001);
        return 1001;
    }
    return 1000;
}

} // namespace

GkVertexuse::GkVertexuse() : m_lUserKind(0), m_pUser(nullptr) {}

GkVertexuse::~GkVertexuse() {}

long GkVertexuse::GetType() const { return GK_TYPE_VERTEXUSE; }

int GkVertexuse::IsKindOf(long id) const { return id == GK_TYPE_VERTEXUSE || GkTopology::IsKindOf(id); }

void GkVertexuse::Dump() const { gkos_WriteBuffer("GkVertexuse object\n"); }

GkEdgeuse* GkVertexuse::GetEdgeuse() const
{
    // The static_cast checks nothing at run time; this assert is the only test that the user
    // really is an edge use.
    GK_ASSERT(IsEdgeVertexuse());
    return static_cast<GkEdgeuse*>(m_pUser);
}

GkLoopuse* GkVertexuse::GetLoopuse() const
{
    if (IsEdgeVertexuse())
        return m_pUser ? static_cast<GkEdgeuse*>(m_pUser)->GetLoopuse() : nullptr;
    if (IsLoopVertexuse())
        return static_cast<GkLoopuse*>(m_pUser);
    GK_ASSERT(IsEdgeVertexuse() || IsLoopVertexuse());
    return nullptr;
}

// A null edge user and a shell use are reported, a null loop user is not. All of them give null,
// so callers must test the result.
GkFaceuse* GkVertexuse::GetFaceuse() const
{
    if (IsEdgeVertexuse()) {
        if (!m_pUser) {
            GK_REPORT(1006);
            return nullptr;
        }
        return static_cast<GkEdgeuse*>(m_pUser)->GetFaceuse();
    }
    if (IsLoopVertexuse())
        return m_pUser ? static_cast<GkLoopuse*>(m_pUser)->GetFaceuse() : nullptr;
    GK_REPORT(1001);
    return nullptr;
}

// A missing link on the way up leaves shell null, and that null is still returned after the
// asserts.
GkShell* GkVertexuse::GetShell() const
{
    GkShell* shell = nullptr;
    if (IsShellVertexuse()) {
        shell = static_cast<GkShell*>(m_pUser);
    } else if (IsEdgeVertexuse()) {
        GkEdgeuse* eu = static_cast<GkEdgeuse*>(m_pUser);
        GK_ASSERT(eu != nullptr);
        shell = eu ? eu->GetShell() : nullptr;
    } else if (IsLoopVertexuse()) {
        GkLoopuse* loopuse = static_cast<GkLoopuse*>(m_pUser);
        GK_ASSERT(loopuse != nullptr);
        GkFaceuse* faceuse = loopuse ? loopuse->GetFaceuse() : nullptr;
        GK_ASSERT(faceuse != nullptr);
        shell = faceuse ? faceuse->GetShell() : nullptr;
    }
    GK_ASSERT(shell != nullptr);
    return shell;
}

// True when the neighbouring edge use in the loop is another use of the same edge, so the loop
// runs along the edge and straight back. The test cw != eu rules out an edge use that is its own
// neighbour, as with one closed edge forming the loop.
int GkVertexuse::IsStrutVertexuse() const
{
    if (!IsEdgeVertexuse() || !m_pUser)
        return 0;
    GkEdgeuse* eu = static_cast<GkEdgeuse*>(m_pUser);
    if (!eu->IsLoopEdgeuse())
        return 0;
    GkEdgeuse* cw = eu->GetCWEdgeuse();
    return (cw && cw != eu && cw->GetEdge() == eu->GetEdge()) ? 1 : 0;
}

// Writes uv only when it returns 1000, but may raise the vertex tolerance even when it returns
// 1001.
long GkVertexuse::ComputeUVPoint(GkVector2d& uv) const
{
    GkVertex* vertex = GetVertex();
    GkFaceuse* faceuse = GetFaceuse();
    GkFace* face = faceuse ? faceuse->GetFace() : nullptr;
    if (!vertex || !face) {
        GK_REPORT(1006);
        return 1006;
    }
    const GkSurface* surface = face->GetSurface();
    if (!surface) {
        GK_REPORT(1006);
        return 1006;
    }
    const GkVector3d point = vertex->GetPoint();
    const GkExtent2d domain = face->GetUVDomain();

    // A lone vertex in a loop has no edge to supply a starting guess, so the whole domain is
    // searched at once.
    if (IsLoopVertexuse()) {
        GkSolution buffer[10];
        GkSolutionArray solutions(10, buffer);
        long status = my_global_solve(surface, domain, 0, point, vertex->GetTolerance() + face->GetTolerance(), 1,
                                      solutions);
        if (status != 1000)
            return status;
        uv = GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
        return 1000;
    }

    // A shell use has already left above for want of a face, so m_pUser can only be an edge use
    // here.
    GkEdgeuse* eu = static_cast<GkEdgeuse*>(m_pUser);
    if (!eu) {
        GK_REPORT(1006);
        return 1006;
    }
    GkVector3d start;
    long status = eu->NormalizedEvaluate(0.0, 1, start, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The x and y of the edge use's start serve as the (u, v) seed, clamped because they may fall
    // slightly outside the face's domain.
    GkVector2d seed = domain.ClampPoint2d(GkVector2d(start.x, start.y));

    int found = 0;
    GkSolution accepted;
    status = surface->LocalPointSolve(domain, 3, point, seed, found, accepted);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The local solve may find nothing or settle on a point too far away; the global search then
    // replaces its answer.
    if (!found || accepted.m_sStart.m_dValue > vertex->GetTolerance() + face->GetTolerance()) {
        GkSolution buffer[4];
        GkSolutionArray solutions(4, buffer);
        status = my_global_solve(surface, domain, 3, point, vertex->GetTolerance() + face->GetTolerance(), 0,
                                 solutions);
        if (status != 1000)
            return status;
        accepted = solutions[0];
    }

    double d = accepted.m_sStart.m_dValue;
    // Taken before SetTolerance, so both tests use the old sum. With a sum of 0.001, a distance of
    // 0.01 sets the vertex tolerance to 0.02 and succeeds; a distance of 2 sets it to 4 and
    // returns 1001, since 0.002 exceeds 0.001.
    double tolerance = vertex->GetTolerance() + face->GetTolerance();
    if (d > tolerance) {
        vertex->SetTolerance(2.0 * d, 1);
        if (d / 1000.0 > tolerance) {
            // Far off the surface: the tolerance covers the gap, but the
            // point cannot be trusted as the vertex's place on the face.
            GK_REPORT(1001);
            return 1001;
        }
    }
    uv = GkVector2d(accepted.m_sStart.m_dParameters[0], accepted.m_sStart.m_dParameters[1]);
    return 1000;
}
