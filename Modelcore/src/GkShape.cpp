/*
 * Gathers B-reps, faces, edges and vertices into three flat lists and files their points, curves
 * and surfaces in three spatial trees. The constructor does all the work in two passes. The first
 * lists the elements given directly and sums their boxes, which must be finished before the trees
 * are built over the total. The second walks the boundaries and hands each element to
 * GkShapeFiling, which uses marks to take it once. The getters then only copy out the lists, in
 * which directly given elements stand first.
 */
#include "GkShape.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkRegion.h"
#include "GkSurface.h"
#include "GkTree.h"
#include "GkVertex.h"
#include "gkos_error.h"

#include <unordered_set>

namespace {

// Trees laid out as those of a B-rep's evaluation cache.
unsigned long const kEntriesPerBlock = 64;
unsigned long const kNodesPerBlock = 16;

// The box of an edge's curve over the interval of the curve's owner edge
// (a curve shared by a composite edge is measured over its owner's span).
long my_curve_box(GkEdge const* edge, GkExtent3d& box)
{
    GkCurve const* curve = edge->GetCurve();
    // AddEdge reports this status and never reaches the tree, so no null curve is filed.
    if (!curve)
        return 1006;
    GkObject const* owner = curve->GetOwner();
    GkExtent1d interval = edge->GetInterval();
    if (owner && owner->IsKindOf(GK_TYPE_EDGE))
        interval = static_cast<GkEdge const*>(owner)->GetInterval();
    return curve->CalculateBoundingBox(interval, &box, nullptr);
}

// The box of a face's surface: that of the surface's owner face.
long my_surface_box(GkFace const* face, GkExtent3d& box)
{
    // Faces that share a surface all get the box of the surface's owner face. Without a surface,
    // or with an owner that is not a face, the face's own box serves.
    GkSurface const* surface = face->GetSurfacePointer();
    GkObject const* owner = surface ? surface->GetOwner() : nullptr;
    if (owner && owner->IsKindOf(GK_TYPE_FACE))
        return static_cast<GkFace const*>(owner)->CalculateBoundingBox(box);
    return face->CalculateBoundingBox(box);
}

void my_grow(GkExtent3d& total, int& empty, GkExtent3d const& box)
{
    // The first box replaces the total instead of being united with it, so whatever a newly made
    // extent holds never enters the result.
    if (empty) {
        total = box;
        empty = 0;
    } else {
        total.Union(box, total);
    }
}

// The line comes in as an argument because __LINE__ written here would name this function and not
// the place that failed. Reporting does not stop the caller, which goes on with the next element.
void my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkShape", line, (unsigned short const*)0);
}

// The elements given directly are listed by the first pass; the second pass
// lists the others after them without searching the whole list.
struct GkShapeFiling {
    // Faces, edges and vertices share this one set, keyed by address. It is filled in the first
    // pass and only read here: repeats among the other elements are stopped by the marks, not by
    // this set.
    std::unordered_set<void const*> given;
    GkTA<GkVertex*>* vertices;
    GkTA<GkEdge*>* edges;
    GkTA<GkFace*>* faces;
    GkTree* vertexTree;
    GkTree* curveTree;
    GkTree* surfaceTree;

    template <class T> void List(GkTA<T*>& list, T* element)
    {
        if (!given.count(element))
            list.Add(element);
    }

    // The mark is tested and set before anything else, so a vertex reached from several edges or
    // faces is handled on the first visit only. Without a tree it is still listed.
    void AddVertex(GkVertex* vertex)
    {
        if (!vertex || vertex->IsMarked())
            return;
        vertex->Mark();
        List(*vertices, vertex);
        if (!vertexTree)
            return;
        long const status = vertexTree->AddToSpatialTree(GkExtent3d(vertex->GetPoint()), vertex, 0);
        if (status != 1000)
            my_report(status, __LINE__);
    }

    void AddEdge(GkEdge* edge)
    {
        if (!edge || edge->IsMarked())
            return;
        edge->Mark();
        List(*edges, edge);
        if (!curveTree)
            return;
        // The tree stores the curve and not the edge. If the box or the insertion fails, the
        // status is reported and the edge stays in the list while its curve is not filed.
        GkExtent3d box;
        long status = my_curve_box(edge, box);
        if (status == 1000)
            status = curveTree->AddToSpatialTree(box, edge->GetCurve(), 0);
        if (status != 1000)
            my_report(status, __LINE__);
    }

    void AddFace(GkFace* face)
    {
        if (!face || face->IsMarked())
            return;
        face->Mark();
        List(*faces, face);
        if (!surfaceTree)
            return;
        // As with edges, what goes into the tree is the geometry, here the surface, while the list
        // holds the face.
        GkExtent3d box;
        long status = my_surface_box(face, box);
        if (status == 1000)
            status = surfaceTree->AddToSpatialTree(box, face->GetSurfacePointer(), 0);
        if (status != 1000)
            my_report(status, __LINE__);
    }
};

} // namespace

GkShape::GkShape(GkTA<GkBrep*> const& breps, GkTA<GkFace*> const& faces, GkTA<GkEdge*> const& edges,
                 GkTA<GkVertex*> const& vertices)
    : m_aFaces(0, nullptr, 0), m_aEdges(0, nullptr, 0), m_aVertices(0, nullptr, 0), m_pVertexTree(nullptr),
      m_pCurveTree(nullptr), m_pSurfaceTree(nullptr)
{
    // A shape on the stack has no context of its own: its lists live in that
    // of the elements.
    if (!ClaimFreshBlock(this))
        m_pContext = nullptr;
    GkContext const* context = GetContext();
    // Each loop stops at the first context found, so B-reps are asked before faces, faces before
    // edges and edges before vertices. Null entries are passed over.
    for (unsigned long i = 0; !context && i < breps.GetSize(); ++i)
        context = breps[i] ? breps[i]->GetContext() : nullptr;
    for (unsigned long i = 0; !context && i < faces.GetSize(); ++i)
        context = faces[i] ? faces[i]->GetContext() : nullptr;
    for (unsigned long i = 0; !context && i < edges.GetSize(); ++i)
        context = edges[i] ? edges[i]->GetContext() : nullptr;
    for (unsigned long i = 0; !context && i < vertices.GetSize(); ++i)
        context = vertices[i] ? vertices[i]->GetContext() : nullptr;
    if (context) {
        // The lists start with no storage, so their context is set here, ahead of the first Add in
        // the pass below.
        m_aFaces.SetContext(context);
        m_aEdges.SetContext(context);
        m_aVertices.SetContext(context);
    }

    // First pass: the lists of the elements given directly and the box of
    // everything given. The trees go into the context of the last element seen.
    GkExtent3d total;
    // Two separate facts: any tells that some non-null element was given, empty that no box has
    // reached the total yet. A single face whose box fails leaves any = 1 and empty = 1.
    int empty = 1;
    int any = 0;
    GkContext const* treeContext = context;
    long status;
    // The set beside the lists drops repeats: searching a list for every
    // element given would cost the square of a shell's faces.
    std::unordered_set<void const*> given;
    for (unsigned long i = 0; i < breps.GetSize(); ++i) {
        if (!breps[i])
            continue;
        any = 1;
        GkRegion const* infinite = breps[i]->GetInfiniteRegion();
        // The context of the infinite region goes before that of the B-rep itself. Later elements
        // overwrite the choice, so vertices, read last, have the final word.
        treeContext = infinite && infinite->GetContext() ? infinite->GetContext() : breps[i]->GetContext();
        GkExtent3d box;
        if ((status = breps[i]->CalculateBoundingBox(box, 0)) != 1000)
            my_report(status, __LINE__);
        else
            my_grow(total, empty, box);
    }
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        if (!faces[i])
            continue;
        any = 1;
        treeContext = faces[i]->GetContext();
        // insert tells through second whether the address is new: for faces A, B, A the list
        // becomes A, B. The repeat still passes through the box sum.
        if (given.insert(faces[i]).second)
            m_aFaces.Add(faces[i]);
        GkExtent3d box;
        if ((status = faces[i]->CalculateBoundingBox(box)) != 1000)
            my_report(status, __LINE__);
        else
            my_grow(total, empty, box);
    }
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (!edges[i])
            continue;
        any = 1;
        treeContext = edges[i]->GetContext();
        if (given.insert(edges[i]).second)
            m_aEdges.Add(edges[i]);
        GkExtent3d box;
        GkCurve const* curve = edges[i]->GetCurve();
        status = curve ? curve->CalculateBoundingBox(edges[i]->GetInterval(), &box, nullptr) : 1006;
        if (status != 1000)
            my_report(status, __LINE__);
        else
            my_grow(total, empty, box);
    }
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        if (!vertices[i])
            continue;
        any = 1;
        treeContext = vertices[i]->GetContext();
        if (given.insert(vertices[i]).second)
            m_aVertices.Add(vertices[i]);
        my_grow(total, empty, GkExtent3d(vertices[i]->GetPoint()));
    }
    // Leaving here keeps all three trees null, while the lists keep what the first pass added.
    // Code that uses the trees has to allow for null.
    if (!any || !treeContext) {
        my_report(1001, __LINE__);
        return;
    }

    // A constructor that throws runs no destructor: the trees go here.
    try {
        // All three trees span the same total box. The members were set to null in the initializer
        // list, so the handler below can tell which of them exist.
        m_pVertexTree = new (*treeContext) GkTree(total, kEntriesPerBlock, kNodesPerBlock);
        m_pCurveTree = new (*treeContext) GkTree(total, kEntriesPerBlock, kNodesPerBlock);
        m_pSurfaceTree = new (*treeContext) GkTree(total, kEntriesPerBlock, kNodesPerBlock);
        GK_ASSERT(m_pVertexTree);
        GK_ASSERT(m_pCurveTree);
        GK_ASSERT(m_pSurfaceTree);
        // Node kinds as the evaluation cache files them.
        if (m_pCurveTree && m_pCurveTree->GetTopNode())
            m_pCurveTree->GetTopNode()->m_eGeomType = 1;
        if (m_pSurfaceTree && m_pSurfaceTree->GetTopNode())
            m_pSurfaceTree->GetTopNode()->m_eGeomType = 2;

        // Second pass: every element once, whether given directly, through a
        // B-rep or as the boundary of a given face or edge.
        treeContext->NewMark();
        // From here on the marks record what has been filed. A call to NewMark before the last
        // element is filed would let elements enter the trees again.
        GkShapeFiling filing;
        // The swap hands the set over without copying it. It has to follow the first pass, since
        // List must know every directly given element to avoid adding it twice.
        filing.given.swap(given);
        filing.vertices = &m_aVertices;
        filing.edges = &m_aEdges;
        filing.faces = &m_aFaces;
        filing.vertexTree = m_pVertexTree;
        filing.curveTree = m_pCurveTree;
        filing.surfaceTree = m_pSurfaceTree;
        // Scratch lists reused for every element; each is emptied before it is filled so that
        // nothing carries over from the previous one.
        GkTA<GkVertex*> someVertices(*treeContext);
        GkTA<GkEdge*> someEdges(*treeContext);
        GkTA<GkFace*> someFaces(*treeContext);
        for (unsigned long i = 0; i < breps.GetSize(); ++i) {
            if (!breps[i])
                continue;
            someVertices.ReSet();
            breps[i]->GetVertices(someVertices);
            for (unsigned long k = 0; k < someVertices.GetSize(); ++k)
                filing.AddVertex(someVertices[k]);
            someEdges.ReSet();
            breps[i]->GetEdges(someEdges);
            for (unsigned long k = 0; k < someEdges.GetSize(); ++k)
                filing.AddEdge(someEdges[k]);
            someFaces.ReSet();
            breps[i]->GetFaces(someFaces);
            for (unsigned long k = 0; k < someFaces.GetSize(); ++k)
                filing.AddFace(someFaces[k]);
        }
        // A face already marked came through a B-rep or is a repeat, so its boundary is not walked
        // again. The test must come before AddFace, which sets the mark itself.
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            if (!faces[i] || faces[i]->IsMarked())
                continue;
            filing.AddFace(faces[i]);
            someEdges.ReSet();
            faces[i]->GetEdges(someEdges);
            for (unsigned long k = 0; k < someEdges.GetSize(); ++k)
                filing.AddEdge(someEdges[k]);
            someVertices.ReSet();
            faces[i]->GetVertices(someVertices);
            for (unsigned long k = 0; k < someVertices.GetSize(); ++k)
                filing.AddVertex(someVertices[k]);
        }
        // If a face and one of its edges are both given, the edge was listed in the first pass and
        // marked during the walk of the face, so it is skipped here.
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            if (!edges[i] || edges[i]->IsMarked())
                continue;
            filing.AddEdge(edges[i]);
            someVertices.ReSet();
            edges[i]->GetVertices(someVertices);
            for (unsigned long k = 0; k < someVertices.GetSize(); ++k)
                filing.AddVertex(someVertices[k]);
        }
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            if (vertices[i])
                filing.AddVertex(vertices[i]);
    } catch (...) {
        // Deleting null does nothing, so this works however far the construction got. The members
        // are cleared before the exception goes on.
        delete m_pVertexTree;
        delete m_pCurveTree;
        delete m_pSurfaceTree;
        m_pVertexTree = m_pCurveTree = m_pSurfaceTree = nullptr;
        throw;
    }
}

// The shape owns its trees but not the listed elements, which are left alone here.
GkShape::~GkShape()
{
    delete m_pVertexTree;
    delete m_pCurveTree;
    delete m_pSurfaceTree;
}

// Whatever the caller's array held is dropped first. The order is that of the shape's list: given
// faces, then those found through B-reps.
void GkShape::GetFaces(GkTA<GkFace*>& faces) const
{
    faces.ReSet();
    faces.Append(m_aFaces);
}

void GkShape::GetEdges(GkTA<GkEdge*>& edges) const
{
    edges.ReSet();
    edges.Append(m_aEdges);
}
