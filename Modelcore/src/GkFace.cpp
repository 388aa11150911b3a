/*
 * Holds the core of a trimmed face: its surface, its UV domain and its place in the topology. The
 * face reaches its boundary through the upward faceuse, whose loopuses lead on to loops, edges and
 * vertices, so the queries depend on that pointer being set. Structural edits first send a
 * pre-edit notification, which drops the naturally trimmed flag and marks the cached trim surface
 * stale, and then change the faceuses on both sides. Status calls answer 1000 on success and
 * another code on failure. The bounding box comes from the boundary where the surface's shape
 * allows it, otherwise from the surface.
 */
#include "GkFace.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrepOps.h"
#include "GkBrep.h"
#include "GkCacheMgr.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent3d.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Operations whose algorithms are not in this build yet answer 1001.
[[maybe_unused]] long my_not_built()
{
    return 1001;
}

} // namespace

#define GK_FACE_NOT_BUILT()                                                                                  \
    do {                                                                                                     \
        GK_REPORT(1001);                                                                                     \
        return my_not_built();                                                                               \
    } while (0)

// ---- construction ---------------------------------------------------------------

GkFace::GkFace()
    : m_pUpwardFaceuse(nullptr), m_bNaturallyTrimmed(0), m_pSurface(nullptr), m_sUVDomain(), m_dTolerance(0.0)
{
}

GkFace::~GkFace()
{
    // A surface shared by the members of a composite face belongs to the
    // composite, so only a surface this face owns goes with it.
    if (m_pSurface && m_pSurface->GetOwner() == this)
        delete m_pSurface;
    m_pSurface = nullptr;
}

// ---- virtual operations ---------------------------------------------------------

void GkFace::Notify(GkNotifyOperation operation, void* p, void* q)
{
    // The edit about to happen may change the boundary, so the natural-trim flag is dropped here
    // and has to be established again afterwards.
    if (operation == GK_NOTIFY_PRE_EDIT) {
        m_bNaturallyTrimmed = 0;
        if (m_pSurface) {
            GkCacheObj* cache = GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, m_pSurface);
            // The cache entry is marked stale rather than deleted. The kind is checked first
            // because the cast below is unchecked.
            if (cache && cache->IsKindOf(GK_TYPE_SURFACE_CACHE))
                static_cast<GkSurfaceCache*>(cache)->m_bStale = 1;
        }
    }
    // The base class is told of each operation, including those that need no work here.
    GkTopology::Notify(operation, p, q);
}

long GkFace::GetType() const
{
    return GK_TYPE_FACE;
}

int GkFace::IsKindOf(long id) const
{
    return id == GK_TYPE_FACE || GkTopology::IsKindOf(id);
}

void GkFace::Dump() const
{
    GkEdge* edgeBuffer[256];
    GkTA<GkEdge*> edges(256, edgeBuffer, 0);
    GkVertex* vertexBuffer[256];
    GkTA<GkVertex*> vertices(256, vertexBuffer, 0);
    // GetEdges and GetVertices join the lists loop by loop with no check for duplicates, so the
    // totals printed are sums over the loops.
    GetEdges(edges);
    GetVertices(vertices);
    char text[256];
    snprintf(text, sizeof text, "\n\nFace = 0x%lx,  # Edges = %ld, # Vertices = %ld\n",
             (unsigned long)reinterpret_cast<uintptr_t>(this), (long)edges.GetSize(), (long)vertices.GetSize());
    gkos_WriteBuffer(text);
}

// Climbs from the upward faceuse to its shell and from there to the brep. The answer is null while
// the face has no faceuse or the faceuse has no shell, so callers must test it.
GkBrep* GkFace::GetBrep() const
{
    if (!m_pUpwardFaceuse) {
        GK_ASSERT(m_pUpwardFaceuse);
        return nullptr;
    }
    GkShell* shell = m_pUpwardFaceuse->GetShell();
    return shell ? shell->GetBrep() : nullptr;
}

void GkFace::GetUpwardLoopuses(GkTA<GkLoopuse*>& loopuses) const
{
    // The list is emptied before the faceuse is looked up, so a face without one leaves no old
    // entries behind.
    loopuses.ReSet();
    GkFaceuse* upward = GetUpwardFaceuse();
    if (upward)
        upward->GetLoopuses(loopuses);
}

void GkFace::GetVertices(GkTA<GkVertex*>& vertices) const
{
    vertices.ReSet();
    GkLoopuse* loopuseBuffer[16];
    GkTA<GkLoopuse*> loopuses(16, loopuseBuffer, 0);
    GetUpwardLoopuses(loopuses);
    GkVertex* buffer[64];
    GkTA<GkVertex*> some(64, buffer, 0);
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        // The scratch list is reused for each loop, so this relies on the loopuse refilling it
        // from empty; entries left from an earlier loop would be appended again.
        loopuses[i]->GetVertices(some);
        vertices.Append(some);
    }
}

void GkFace::GetEdges(GkTA<GkEdge*>& edges) const
{
    edges.ReSet();
    GkLoopuse* loopuseBuffer[16];
    GkTA<GkLoopuse*> loopuses(16, loopuseBuffer, 0);
    GetUpwardLoopuses(loopuses);
    GkEdge* buffer[64];
    GkTA<GkEdge*> some(64, buffer, 0);
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        loopuses[i]->GetEdges(some);
        edges.Append(some);
    }
}

// Stores the pointer and nothing more: the former surface is not deleted and the new one's owner
// is not set. The destructor deletes the surface only if its owner is this face, so ownership has
// to be arranged on the surface itself.
void GkFace::SetSurface(GkSurface* surface)
{
    m_pSurface = surface;
}

void GkFace::Draw() const {}

// ---- accessors ------------------------------------------------------------------

GkFaceuse* GkFace::GetUpwardFaceuse() const
{
    // The upward faceuse is the one with orientation 1. Code that replaces m_pUpwardFaceuse must
    // change the orientations along with it, as FlipFaceOrientation does.
    GK_ASSERT(m_pUpwardFaceuse && m_pUpwardFaceuse->GetOrientation() == 1);
    return m_pUpwardFaceuse;
}

void GkFace::GetFaceuses(GkFaceuse*& upward, GkFaceuse*& other) const
{
    // Both results are null for a face without a faceuse. InsertLoop and FlipFaceOrientation test
    // the two pointers themselves and do not lean on the assertion.
    upward = m_pUpwardFaceuse;
    other = upward ? upward->m_pOtherFaceuse : nullptr;
    GK_ASSERT(upward && other);
}

void GkFace::GetLoops(GkTA<GkLoop*>& loops) const
{
    loops.ReSet();
    GkLoopuse* buffer[16];
    GkTA<GkLoopuse*> loopuses(16, buffer, 0);
    GetUpwardLoopuses(loopuses);
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        GkLoop* loop = loopuses[i] ? loopuses[i]->m_pLoop : nullptr;
        GK_ASSERT(loop);
        // One entry is added per loopuse, so the list runs parallel to that of GetUpwardLoopuses.
        loops.Add(loop);
    }
}

// ---- structure --------------------------------------------------------------------

long GkFace::InsertLoop(GkLoop* loop)
{
    // The notification precedes the argument checks, so a call refused with 1006 has also cleared
    // the natural-trim flag.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    if (!loop) {
        GK_REPORT(1006);
        return 1006;
    }
    GkLoopuse* first = nullptr;
    GkLoopuse* second = nullptr;
    loop->GetLoopuses(first, second);
    GkFaceuse* upward = nullptr;
    GkFaceuse* other = nullptr;
    GetFaceuses(upward, other);
    if (!first || !second || !upward || !other) {
        GK_REPORT(1006);
        return 1006;
    }
    // The loop's first loopuse goes to the upward side and its second to the other side.
    // FlipFaceOrientation keeps this pairing by resetting the loopuse each loop holds.
    long status = upward->PostInsert(first);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = other->PostInsert(second);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkFace::RemoveLoop(GkLoop* loop)
{
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    if (!loop) {
        GK_REPORT(1006);
        return 1006;
    }
    GkLoopuse* first = nullptr;
    GkLoopuse* second = nullptr;
    loop->GetLoopuses(first, second);
    // The faceuses are read from the loopuses, not from this face, so a loop with either use
    // detached is refused before anything is unlinked.
    if (!first || !second || !first->GetFaceuse() || !second->GetFaceuse()) {
        GK_REPORT(1006);
        return 1006;
    }
    long status = first->GetFaceuse()->Remove(first);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = second->GetFaceuse()->Remove(second);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

// Turns the face over by exchanging the roles of its two faceuses. The surface and the trim curves
// are not touched.
long GkFace::FlipFaceOrientation()
{
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GkFaceuse* upward = nullptr;
    GkFaceuse* other = nullptr;
    GetFaceuses(upward, other);
    if (!upward || !other) {
        GK_REPORT(1006);
        return 1006;
    }
    GkLoopuse* buffer[16];
    GkTA<GkLoopuse*> loopuses(16, buffer, 0);
    upward->GetLoopuses(loopuses);
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        GkLoopuse* use = loopuses[i];
        GkLoop* loop = use->m_pLoop;
        if (!loop || !use->m_pOtherLoopuse) {
            GK_REPORT(1006);
            return 1006;
        }
        // Each loop must hold its loopuse on the side that is about to become upward, which is the
        // partner of the one listed here.
        loop->SetLoopuse(use->m_pOtherLoopuse);
    }
    gktopo_NoteEdit(this);
    // The pointer and both orientations change together; with one of them left out, the assertion
    // in GetUpwardFaceuse would fail.
    m_pUpwardFaceuse = other;
    upward->SetOrientation(2);
    other->SetOrientation(1);
    return 1000;
}

// ---- neighbourhood and box --------------------------------------------------------

void GkFace::GetAdjacentFaces(GkTA<GkFace*>& faces) const
{
    faces.ReSet();
    GkEdge* edgeBuffer[64];
    GkTA<GkEdge*> edges(64, edgeBuffer, 0);
    GetEdges(edges);
    // Marks record which faces are already listed, so a new round of marking starts here. A
    // neighbour that shares three edges with this face is met three times but added once.
    NewMark();
    GkFace* faceBuffer[16];
    GkTA<GkFace*> edgeFaces(16, faceBuffer, 0);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        edges[i]->GetFaces(edgeFaces);
        for (unsigned long j = 0; j < edgeFaces.GetSize(); ++j) {
            GkFace* face = edgeFaces[j];
            if (!face || face == this || face->IsMarked())
                continue;
            face->Mark();
            faces.Add(face);
        }
    }
}

namespace {

// Whether every control point of the surface lies in one plane (within a
// relative 1e-9 of the net's size): the surface is then flat.
bool my_flat_net(GkBSplineSurface const& surface)
{
    unsigned long const nu = surface.GetNumberControlPoints(0), nv = surface.GetNumberControlPoints(1);
    std::vector<GkVector3d> points;
    points.reserve(nu * nv);
    for (unsigned long i = 0; i < nu; ++i)
        for (unsigned long j = 0; j < nv; ++j) {
            GkVector3d p;
            double w = 1.0;
            // A control point that cannot be read counts as not flat, which sends the caller to
            // the surface's own box.
            if (surface.GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i, j, p, w) != 1000)
                return false;
            points.push_back(p);
        }
    if (points.empty())
        return false;
    // The point farthest from the first one gives both the net's size and a long base line for the
    // normal.
    GkVector3d const origin = points[0];
    GkVector3d far = origin;
    for (GkVector3d const& p : points)
        if ((p - origin).Length() > (far - origin).Length())
            far = p;
    double const size = (far - origin).Length();
    GkVector3d const along = far - origin;
    GkVector3d normal(0, 0, 0);
    for (GkVector3d const& p : points) {
        // The product here is the cross product, whose length grows with the distance of p from
        // the base line. Keeping the longest one takes the normal from the point farthest off that
        // line, where rounding tilts it least.
        GkVector3d const n = along * (p - origin);
        if (n.Length() > normal.Length())
            normal = n;
    }
    // Coincident points end here too: their size is 0 and the normal's length 0 does not exceed
    // 1e-24.
    if (!(normal.Length() > 1e-24 * (1.0 + size * size)))
        return true; // all on a line
    normal = (1.0 / normal.Length()) * normal;
    // The allowed distance from the plane scales with the net: at a size of 200 a point may lie up
    // to 2e-7 off it.
    for (GkVector3d const& p : points)
        if (std::fabs(normal.Dot(p - origin)) > 1e-9 * size)
            return false;
    return true;
}

} // namespace

int gkface_BoxedByBoundary(const GkFace* face)
{
    GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface)
        return 0;
    // A straight direction of one span bounds the face by its boundary: every
    // point of the face lies on a segment between two boundary points. Over
    // several spans (a polygon swept round, closed or not) a segment may run
    // between two points inside the face, and the boundary says nothing,
    // unless the surface is flat: a flat face lies within its boundary's hull.
    auto straight = [surface](GkSurfParamType direction) {
        if (surface->GetDegree(direction) != 1)
            return false;
        if (!surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
            return true;
        GkBSplineSurface const* spline = static_cast<GkBSplineSurface const*>(surface);
        // With degree 1, two control points make one span and pass at once. Five make four spans,
        // and then the whole net must be flat.
        return spline->GetNumberControlPoints(direction) <= 2 || my_flat_net(*spline);
    };
    return straight(0) || straight(1) ? 1 : 0;
}

long GkFace::CalculateBoundingBox(GkExtent3d& box) const
{
    GkSurface* surface = GetSurface();
    if (!surface)
        return 1006;
    // The box is gathered in a local, so the caller's box stays unchanged on each failure return.
    GkExtent3d result;
    if (gkface_BoxedByBoundary(this)) {
        GkVertex* vertexBuffer[256];
        GkTA<GkVertex*> vertices(256, vertexBuffer, 0);
        GetVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            result.AddPoint3d(vertices[i]->GetPoint());
        GkEdge* edgeBuffer[256];
        GkTA<GkEdge*> edges(256, edgeBuffer, 0);
        GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkCurve* curve = edges[i]->GetCurve();
            if (!curve) {
                GK_REPORT(1006);
                return 1006;
            }
            GkExtent3d edgeBox;
            // The curve is measured over the edge's interval, as it may run on beyond the edge.
            long status = curve->CalculateBoundingBox(edges[i]->GetInterval(), &edgeBox, nullptr);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            result.Union(edgeBox, result);
        }
    } else {
        // This measures the surface over the stored UV domain, not over the trimmed region, so the
        // box can be larger than the face and depends on m_sUVDomain being up to date.
        long status = surface->CalculateBoundingBox(m_sUVDomain, &result, nullptr, nullptr);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    box = result;
    return 1000;
}

// ---- trim curves and gap repair -------------------------------------------------

GkRescueSurfaceOwner::GkRescueSurfaceOwner(GkSurface* surface)
    : m_pSurface(surface), m_pOwner(surface ? surface->GetOwner() : nullptr)
{
}

// Puts back the owner noted at construction when the scope ends, also on an early return or an
// exception. The surface must outlive this object, since SetOwner is called on it here.
GkRescueSurfaceOwner::~GkRescueSurfaceOwner()
{
    if (m_pSurface)
        m_pSurface->SetOwner(m_pOwner);
    m_pSurface = nullptr;
    m_pOwner = nullptr;
}

// Point and curve classification: GkFaceClassify.cpp.

// ---- curve extraction and face intersection -----------------------------------

// Cutting curves by the face and face intersection: GkFaceExtract.cpp.

// ---- output and drawing hooks -------------------------------------------------------

namespace {

// Process-wide display settings of faces.
uint32_t s_lDrawingMode = 0;
uint32_t s_lUHatch = 4;
uint32_t s_lVHatch = 4;

} // namespace

// Passes the mode on to the surface code and keeps a copy for the getter. A mode set directly
// through gksurf_SetDrawingMode would not show in gktopo_GetDrawingMode.
void gktopo_SetDrawingMode(unsigned long mode)
{
    gksurf_SetDrawingMode((long)mode);
    s_lDrawingMode = (uint32_t)mode;
}

unsigned long gktopo_GetDrawingMode()
{
    return s_lDrawingMode;
}

void gktopo_SetUVHatchCount(unsigned long u, unsigned long v)
{
    gksurf_SetUVHatchCount((long)u, (long)v);
    s_lUHatch = (uint32_t)u;
    s_lVHatch = (uint32_t)v;
}

void gktopo_GetUVHatchCount(unsigned long& u, unsigned long& v)
{
    u = s_lUHatch;
    v = s_lVHatch;
}

void my_spx_demo() {}

void GkFace::DrawUV(unsigned long, unsigned long) const {}

void GkFace::DrawArray(GkTA<GkFace*>& faces)
{
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (faces[i])
            faces[i]->Draw();
}

// Draws the trim curves that already exist on the upward side. Edgeuses without one are skipped
// and no curve is created.
void GkFace::DrawUVCurves() const
{
    GkLoopuse* loopuseBuffer[16];
    GkTA<GkLoopuse*> loopuses(16, loopuseBuffer, 0);
    GetUpwardLoopuses(loopuses);
    GkEdgeuse* useBuffer[64];
    GkTA<GkEdgeuse*> uses(64, useBuffer, 0);
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        loopuses[i]->GetEdgeuses(uses);
        for (unsigned long j = 0; j < uses.GetSize(); ++j) {
            GkBSplineCurve* curve = uses[j]->GetUVTrimCurve();
            if (curve)
                curve->Draw();
        }
    }
}

// OutputGraphics, OutputPolygons and WriteAsTrimmedSurface: GkFaceOutput.cpp.

