// The topology sweeper: maps, vertex and edge sweeping, face moving, tags and
// the sweep driver.

#include "GkTopologySweep.h"

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkMapPtrToPtr.h"
#include "GkMerge.h"
#include "GkOwningTopology.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkSweepGeometryCreation.h"
#include "GkTArray.h"
#include "GkTopology.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <algorithm>
#include <unordered_map>
#include <vector>
#include <unordered_set>

#define GKSWEEP_FAIL(status)                                                                                       \
    do {                                                                                                           \
        long const gksweep_code = (status);                                                                        \
        GK_REPORT(gksweep_code);                                                                                   \
        return gksweep_code;                                                                                       \
    } while (0)
#define GKSWEEP_CHECK(expr)                                                                                        \
    do {                                                                                                           \
        long const gksweep_status = (expr);                                                                        \
        if (gksweep_status != 1000)                                                                                \
            GKSWEEP_FAIL(gksweep_status);                                                                          \
    } while (0)

namespace {

unsigned long const my_tag_id = 106;
// The sweep merges of the separate-body mode: 20 degrees.
double const my_merge_angle = 0.3490658503988659;
// Tag classes: side faces and top edges lie this far above their profile
// edge's class, moved faces this far below their face's.
long const my_side_offset = 100000;

GkTagAttribute const* my_tag_of(GkAObject const* object)
{
    GkAttribute* found = object ? object->FindAttribute(my_tag_id) : nullptr;
    return found && found->IsKindOf(12076) ? static_cast<GkTagAttribute const*>(found) : nullptr;
}

void my_attach_tag(GkAObject* object, long const* values, long secondDelta, GkAttributeBehaviorType behaviour)
{
    GkContext const& context = *object->GetContext();
    GkTagAttribute* tag = new (context) GkTagAttribute(my_tag_id, values[0], values[1] + secondDelta, values[2],
                                                       values[3], values[4], values[5], values[6], values[7], behaviour);
    // A refused attachment leaves the object as it was: the tag is nobody's.
    try {
        object->AddAttribute(tag);
    } catch (...) {
        delete tag;
        throw;
    }
}

void my_attach_copy(GkAObject* object, GkTagAttribute const& tag, long secondDelta)
{
    my_attach_tag(object, tag.GetLongElementsAddress(), secondDelta, tag.GetBehavior());
}

// Frees a curve that no edge has taken.
void my_drop_curve(GkCurve* curve)
{
    if (curve && !curve->GetOwner())
        delete curve;
}

// What no edge or face took. A UV curve names no owner once an edgeuse has
// it as its trim curve, so its owner says nothing: once a face holds the
// surface the face builder has taken or deleted every UV curve of the loop,
// and none of them is the sweep's any more.
void my_drop_loop(GkTA<GkCurve*>& curves, GkTA<GkBSplineCurve*>& uvCurves, GkSurface* surface)
{
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        my_drop_curve(curves[i]);
    if (!surface || !surface->GetOwner()) {
        for (unsigned long i = 0; i < uvCurves.GetSize(); ++i)
            my_drop_curve(uvCurves[i]);
        delete surface;
    }
    curves.ReSet();
    uvCurves.ReSet();
}

GkEdge* my_owning_edge(GkCurve const* curve)
{
    GkObject* owner = curve ? curve->GetOwner() : nullptr;
    return owner && owner->IsKindOf(GK_TYPE_EDGE) ? static_cast<GkEdge*>(owner) : nullptr;
}

// The elements already taken from a profile. A profile brings a handful:
// they are looked up in place, and only a larger one is hashed.
class my_seen_set {
public:
    my_seen_set() = default;
    my_seen_set(my_seen_set const&) = delete;
    my_seen_set& operator=(my_seen_set const&) = delete;
    // True when the element was not there before.
    bool insert(void* element)
    {
        if (!m_bHashed) {
            for (std::size_t i = 0; i < m_nCount; ++i)
                if (m_aFew[i] == element)
                    return false;
            if (m_nCount < kFew) {
                m_aFew[m_nCount++] = element;
                return true;
            }
            m_Hashed.insert(m_aFew, m_aFew + m_nCount);
            m_bHashed = true;
        }
        return m_Hashed.insert(element).second;
    }

private:
    static constexpr std::size_t kFew = 32;
    void* m_aFew[kFew];
    std::size_t m_nCount = 0;
    bool m_bHashed = false;
    std::unordered_set<void*> m_Hashed;
};

template <class T> void my_add_unique(GkTA<T*>& list, my_seen_set& seen, T* element)
{
    if (element && seen.insert(element))
        list.Add(element);
}

template <class T> void my_update_list(GkTA<T*>* list, GkTopologySweep const& sweep)
{
    if (!list)
        return;
    for (unsigned long i = 0; i < list->GetSize(); ++i) {
        void* image = sweep.GetToSamePriv((*list)[i]);
        if (image)
            (*list)[i] = static_cast<T*>(image);
    }
}

long my_update_argument_arrays(GkTA<GkFace*>* facesHigher, GkTA<GkEdge*>* edgesHigher,
                               GkTA<GkVertex*>* verticesHigher, GkTA<GkFace*>* facesSame,
                               GkTA<GkEdge*>* edgesSame, GkTA<GkVertex*>* verticesSame, GkTopologySweep* sweep)
{
    my_update_list(facesHigher, *sweep);
    my_update_list(edgesHigher, *sweep);
    my_update_list(verticesHigher, *sweep);
    my_update_list(facesSame, *sweep);
    my_update_list(edgesSame, *sweep);
    my_update_list(verticesSame, *sweep);
    return 1000;
}

long my_map_vertex_loops(GkFace* face, GkFace* copy, GkTopologySweep& sweep)
{
    GkContext const& context = *face->GetContext();
    GkTA<GkLoopuse*> own(context);
    GkTA<GkLoopuse*> copied(context);
    if (face->GetUpwardFaceuse())
        face->GetUpwardFaceuse()->GetLoopuses(own);
    if (copy->GetUpwardFaceuse())
        copy->GetUpwardFaceuse()->GetLoopuses(copied);
    unsigned long first = copied.GetSize();
    for (unsigned long i = 0; i < copied.GetSize(); ++i)
        if (copied[i]->IsVertexLoopuse()) {
            first = i;
            break;
        }
    unsigned long k = 0;
    for (unsigned long i = 0; i < own.GetSize(); ++i) {
        if (!own[i]->IsVertexLoopuse())
            continue;
        unsigned long const at = first + k++;
        if (at >= copied.GetSize() || !copied[at]->IsVertexLoopuse())
            break;
        GkVertexuse* from = own[i]->GetVertexuse();
        GkVertexuse* to = copied[at]->GetVertexuse();
        if (from && to)
            sweep.SetSame(from->GetVertex(), to->GetVertex());
    }
    return 1000;
}

} // namespace

// ---- the sewing hook --------------------------------------------------------------

// Room for the replacements of sewing a few swept faces at once, so that the
// list is not regrown pair by pair.
GkSweepSewCallBack::GkSweepSewCallBack(GkTopologySweep* sweep) : m_pSweep(sweep) { m_aReplacements.reserve(64); }

GkSweepSewCallBack::~GkSweepSewCallBack() {}

long GkSweepSewCallBack::SelectTopologyToKeep(GkTopology* first, GkTopology* second, double tolerance,
                                              double& distance, int& keepFirst)
{
    long const status = GkSewCallBack::SelectTopologyToKeep(first, second, tolerance, distance, keepFirst);
    if (status == 1000 && first && second)
        m_aReplacements.emplace_back(keepFirst ? (void*)second : (void*)first,
                                     keepFirst ? (void*)first : (void*)second);
    return status;
}

// ---- object and maps ----------------------------------------------------------------

namespace {

// The records of the maps come in blocks of this many. A block of 100 (2.4 KB)
// went to the full allocator, and its records were all linked up when it was
// made, for each of the four maps of every sweeper: a primitive's sweeps keep
// a handful of entries in each. A block of 16 is one the allocator keeps for
// reuse; a large sweep takes more of them, each as cheap. The maps are only
// looked up and edited, never walked, and a walk would go by the buckets in
// any case: the blocks change nothing but the time.
constexpr unsigned long my_map_block = 16;

} // namespace

GkTopologySweep::GkTopologySweep(GkSweepGeometryCreation& strategy, int doSewing, int, int reserved,
                                 int separateBody, int tagging, long tagBase)
    : m_rGeometry(strategy), m_bReserved(reserved), m_bDoSewing(doSewing), m_bSeparateBody(separateBody),
      m_bTagging(tagging), m_lRepetitions(1), m_lTagBase(tagBase), m_pSameMap(nullptr), m_pHigherMap(nullptr),
      m_pFromSameMap(nullptr), m_pFromHigherMap(nullptr)
{
    GK_ASSERT(!reserved);
    GK_ASSERT(!separateBody);
    // A map refused its memory ends the construction: no destructor runs
    // for the maps made before it.
    try {
        m_pSameMap = new GkMapPtrToPtr(my_map_block, nullptr);
        m_pHigherMap = new GkMapPtrToPtr(my_map_block, nullptr);
        m_pFromSameMap = new GkMapPtrToPtr(my_map_block, nullptr);
        m_pFromHigherMap = new GkMapPtrToPtr(my_map_block, nullptr);
    } catch (...) {
        delete m_pSameMap;
        delete m_pHigherMap;
        delete m_pFromSameMap;
        throw;
    }
}

GkTopologySweep::~GkTopologySweep()
{
    delete m_pSameMap;
    delete m_pHigherMap;
    delete m_pFromSameMap;
    delete m_pFromHigherMap;
}

long GkTopologySweep::SetRepetitions(unsigned long repetitions)
{
    // Stored even when refused: a sweep of no steps makes nothing.
    m_lRepetitions = repetitions;
    if (!repetitions)
        GKSWEEP_FAIL(1001);
    return 1000;
}

void GkTopologySweep::SetTagging(int tagging, long tagBase)
{
    m_bTagging = tagging;
    m_lTagBase = tagBase;
}

void GkTopologySweep::SetDoSewing(int doSewing) { m_bDoSewing = doSewing; }

void GkTopologySweep::SetSame(GkTopology* from, GkTopology* to)
{
    if (!from || !to)
        return;
    if (to->IsKindOf(GK_TYPE_VERTEX) || to->IsKindOf(GK_TYPE_EDGE)) {
        if (GetToSamePriv(from))
            return;
    } else {
        GK_ASSERT(to->IsKindOf(GK_TYPE_FACE));
        GK_ASSERT(!GetToSamePriv(from));
    }
    m_pSameMap->SetAt(from, to);
    m_pFromSameMap->SetAt(to, from);
}

void GkTopologySweep::SetHigher(GkTopology* from, GkTopology* to)
{
    if (!from || !to)
        return;
    if (from->IsKindOf(GK_TYPE_VERTEX)) {
        GK_ASSERT(to->IsKindOf(GK_TYPE_EDGE));
        if (GetToHigherPriv(from))
            return;
    }
    m_pHigherMap->SetAt(from, to);
    m_pFromHigherMap->SetAt(to, from);
}

void* GkTopologySweep::GetToSamePriv(void* from) const { return from ? m_pSameMap->GetValueAt(from) : nullptr; }
void* GkTopologySweep::GetFromSamePriv(void* to) const { return to ? m_pFromSameMap->GetValueAt(to) : nullptr; }
void* GkTopologySweep::GetToHigherPriv(void* from) const
{
    return from ? m_pHigherMap->GetValueAt(from) : nullptr;
}
void GkTopologySweep::RemoveFromToSamePriv(void* from) { m_pSameMap->RemoveKey(from); }
void GkTopologySweep::RemoveFromFromSamePriv(void* to) { m_pFromSameMap->RemoveKey(to); }

GkVertex* GkTopologySweep::GetToSame(GkVertex* vertex) const { return static_cast<GkVertex*>(GetToSamePriv(vertex)); }
GkEdge* GkTopologySweep::GetToSame(GkEdge* edge) const { return static_cast<GkEdge*>(GetToSamePriv(edge)); }
GkFace* GkTopologySweep::GetToSame(GkFace* face) const { return static_cast<GkFace*>(GetToSamePriv(face)); }
GkEdge* GkTopologySweep::GetToHigher(GkVertex* vertex) const
{
    return static_cast<GkEdge*>(GetToHigherPriv(vertex));
}
GkFace* GkTopologySweep::GetToHigher(GkEdge* edge) const { return static_cast<GkFace*>(GetToHigherPriv(edge)); }

// ---- vertices -------------------------------------------------------------------------

long GkTopologySweep::SweepVertexSame(GkRegion* region, GkVertex* vertex, GkVertex*& image)
{
    image = nullptr;
    GkBrep* brep = region ? region->GetBrep() : nullptr;
    if (!brep)
        GKSWEEP_FAIL(1006);
    GkVector3d point;
    double tolerance = 0.0;
    GKSWEEP_CHECK(m_rGeometry.VertexSweepSame(vertex, point, tolerance));
    GkShell* shell = nullptr;
    GKSWEEP_CHECK(brep->MakeShellVertex(region, point, shell, image));
    if (!image)
        GKSWEEP_FAIL(1006);
    image->SetTolerance(tolerance, 1);
    return 1000;
}

long GkTopologySweep::DoSweepVerticesSame(GkRegion* region, GkTA<GkVertex*> const& vertices)
{
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkVertex* vertex = vertices[i];
        if (!vertex || GetToSame(vertex))
            continue;
        GkVertex* image = nullptr;
        GKSWEEP_CHECK(SweepVertexSame(region, vertex, image));
        SetSame(vertex, image);
    }
    return 1000;
}

long GkTopologySweep::DoSweepVerticesHigher(GkRegion* region, GkTA<GkVertex*> const& vertices)
{
    GkBrep* brep = region ? region->GetBrep() : nullptr;
    if (!brep)
        GKSWEEP_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkVertex* vertex = vertices[i];
        if (!vertex || GetToHigher(vertex))
            continue;
        GkCurve* curve = nullptr;
        double tolerance = 0.0;
        GKSWEEP_CHECK(m_rGeometry.VertexSweepHigher(context, vertex, curve, tolerance));
        if (!curve) {
            SetSame(vertex, vertex);
            continue;
        }
        GkExtent1d const interval = curve->GetNaturalInterval();
        GkVector3d end;
        long status = curve->EvaluatePoint(interval.GetMax(), end);
        GkShell* shell = nullptr;
        GkVertex* start = nullptr;
        GkEdge* edge = nullptr;
        GkVertex* endVertex = nullptr;
        try {
            if (status == 1000)
                status = brep->MakeShellVertex(region, vertex->GetPoint(), shell, start);
            if (status == 1000)
                status = brep->MakeWireEdgeVertex(region, start, curve, interval, 1, end, edge, endVertex);
        } catch (...) {
            // Not yet an edge's: the sweep's, as on a refusal.
            my_drop_curve(curve);
            throw;
        }
        if (status == 1000 && (!edge || !endVertex))
            status = 1006;
        if (status != 1000) {
            my_drop_curve(curve);
            GKSWEEP_FAIL(status);
        }
        edge->SetTolerance(tolerance, 1);
        endVertex->SetTolerance(tolerance, 1);
        SetSame(vertex, endVertex);
        SetHigher(vertex, edge);
    }
    return 1000;
}

// ---- edges --------------------------------------------------------------------------

long GkTopologySweep::SweepEdgeSame(GkRegion* region, GkEdgeuse* edgeuse, GkEdgeuse*& imageEdgeuse,
                                    GkEdge*& previousImage)
{
    imageEdgeuse = nullptr;
    previousImage = nullptr;
    GkBrep* brep = region ? region->GetBrep() : nullptr;
    if (!brep)
        GKSWEEP_FAIL(1006);
    GkEdge* edge = edgeuse ? edgeuse->GetEdge() : nullptr;
    if (!edge)
        GKSWEEP_FAIL(1006);
    previousImage = GetToSame(edge);
    GkCurve* curve = nullptr;
    double tolerance = 0.0;
    GKSWEEP_CHECK(m_rGeometry.EdgeSweepSame(*brep->GetContext(), edge, curve, tolerance));
    GkVertex* first = edgeuse->GetVertexuse() ? edgeuse->GetVertexuse()->GetVertex() : nullptr;
    GkVertex* second = first ? edge->GetOtherVertex(first) : nullptr;
    if (edgeuse->GetOrientation() == 2)
        std::swap(first, second);
    int const closed = edge->IsClosed();
    GkVertex* images[2] = {nullptr, nullptr};
    GkVertex* ends[2] = {first, second};
    long status = 1000;
    for (int k = 0; k < 2 && status == 1000; ++k) {
        if (k == 1 && closed) {
            images[1] = images[0];
            break;
        }
        if (!ends[k])
            continue;
        images[k] = GetToSame(ends[k]);
        if (!images[k]) {
            status = SweepVertexSame(region, ends[k], images[k]);
            if (status == 1000)
                SetSame(ends[k], images[k]);
        }
    }
    if (status == 1000 && (!images[0] || !images[1]))
        status = 1001;
    GkEdge* made = nullptr;
    if (status == 1000)
        status = brep->MakeWireEdge(region, images[0], images[1], curve, curve->GetNaturalInterval(), 1, made);
    if (status == 1000 && !made)
        status = 1006;
    if (status != 1000) {
        my_drop_curve(curve);
        GKSWEEP_FAIL(status);
    }
    GkEdgeuse* primary = made->GetPrimaryEdgeuse();
    imageEdgeuse = edgeuse->GetOrientation() == 1 ? primary : (primary ? primary->GetMate() : nullptr);
    SetSame(edge, made);
    made->SetTolerance(tolerance, 1);
    return 1000;
}

long GkTopologySweep::DoSweepEdgesSame(GkRegion* region, GkTA<GkEdge*> const& edges)
{
    if (!region)
        GKSWEEP_FAIL(1006);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        if (!edge || GetToSame(edge))
            continue;
        GkEdgeuse* image = nullptr;
        GkEdge* previous = nullptr;
        GKSWEEP_CHECK(SweepEdgeSame(region, edge->GetPrimaryEdgeuse(), image, previous));
        if (previous)
            GKSWEEP_FAIL(1001);
    }
    return 1000;
}

long GkTopologySweep::SweepEdgeHigh(GkRegion* region, GkEdge* edge, GkFace*& face, GkEdge*& unused,
                                    GkEdge*& startSideEdge, GkEdge*& endSideEdge, GkEdge*& topEdge,
                                    GkVertex*& startImage, GkVertex*& endImage)
{
    face = nullptr;
    unused = startSideEdge = endSideEdge = topEdge = nullptr;
    startImage = endImage = nullptr;
    GkBrep* brep = region ? region->GetBrep() : nullptr;
    if (!brep || !edge)
        GKSWEEP_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    GkVertex* sv = edge->GetStartVertex();
    GkVertex* ov = edge->IsClosed() ? sv : edge->GetOtherVertex(sv);

    GkSurface* surface = nullptr;
    double surfaceTolerance = 1e20, profileTolerance = 1e20, imageTolerance = 1e20;
    double startTolerance = 1e20, endTolerance = 1e20;
    GkCurve* profileCurve = nullptr;
    GkCurve* imageCurve = nullptr;
    GkCurve* startCurve = nullptr;
    GkCurve* endCurve = nullptr;
    // A side face's loop is its four sides, or fewer: its lists stay on the
    // stack unless a longer one outgrows them.
    GkCurve* curveBuffer[8];
    GkBSplineCurve* uvCurveBuffer[8];
    GkOrTy orientationBuffer[8];
    GkTA<GkCurve*> curves(8, curveBuffer, 0);
    GkTA<GkBSplineCurve*> uvCurves(8, uvCurveBuffer, 0);
    GkTA<GkOrTy> orientations(8, orientationBuffer, 0);
    GkVector3d normal(0.0, 0.0, 0.0);
    GKSWEEP_CHECK(m_rGeometry.EdgeSweepHigher(context, edge, surface, surfaceTolerance, profileCurve,
                                              profileTolerance, imageCurve, imageTolerance, startCurve,
                                              startTolerance, endCurve, endTolerance, curves, uvCurves,
                                              orientations, normal));
    if (!surface) {
        my_drop_loop(curves, uvCurves, nullptr);
        SetSame(edge, edge);
        SetSame(sv, sv);
        SetSame(ov, ov);
        return 1000;
    }
    if (!curves.GetSize()) {
        my_drop_loop(curves, uvCurves, surface);
        GKSWEEP_FAIL(1001);
    }
    unsigned long sizeBuffer[1];
    GkTA<unsigned long> sizes(1, sizeBuffer, 0);
    sizes.Add(curves.GetSize());
    GkTA<GkVector3d> noPoints(context);
    GkRegion* newRegion = nullptr;
    GkShell* shell = nullptr;
    GkFace* made = nullptr;
    long status;
    try {
        // The side face's UV curves are the sweep's exact parameter lines.
        // Held for the call only, also when it throws: every later face
        // of the thread would take the exact path.
        GkTemporaryChangeValue<int> exact(gkbrep_exactTrimCurves, 1);
        status = brep->MakeFaceWithCurves(region, sizes, &curves, uvCurves.GetSize() ? &uvCurves : nullptr,
                                          orientations, noPoints, surface, surface->GetNaturalUVDomain(), 1,
                                          newRegion, shell, made);
    } catch (...) {
        // What no edge or face took is still the sweep's. The builder nulls
        // the curves it deleted; the UV curves go with the surface once a
        // face holds it, and are untouched while none does.
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            my_drop_curve(curves[i]);
        if (!surface->GetOwner()) {
            for (unsigned long i = 0; i < uvCurves.GetSize(); ++i)
                my_drop_curve(uvCurves[i]);
            delete surface;
        }
        throw;
    }
    if (status == 1000 && !made)
        status = 1006;
    if (status != 1000) {
        my_drop_loop(curves, uvCurves, surface);
        GKSWEEP_FAIL(status);
    }
    // The face builder nulls the entries of the curves it dropped.
    auto listed = [&](GkCurve* curve) {
        for (unsigned long i = 0; curve && i < curves.GetSize(); ++i)
            if (curves[i] == curve)
                return curve;
        return (GkCurve*)nullptr;
    };
    if (!curves[0])
        profileCurve = nullptr;
    if (curves.GetSize() >= 3 && !curves[2])
        imageCurve = nullptr;
    profileCurve = listed(profileCurve);
    imageCurve = listed(imageCurve);
    startCurve = listed(startCurve);
    endCurve = listed(endCurve);
    SetHigher(edge, made);

    if (profileCurve) {
        GkEdge* base = my_owning_edge(profileCurve);
        if (!base)
            GKSWEEP_FAIL(1006);
        base->SetTolerance(profileTolerance, 1);
    }
    if (imageCurve) {
        GkEdge* top = my_owning_edge(imageCurve);
        if (!top)
            GKSWEEP_FAIL(1006);
        top->SetTolerance(imageTolerance, 1);
        SetSame(edge, top);
        topEdge = top;
    } else {
        SetSame(edge, edge);
    }
    double const brepTolerance = brep->GetTolerance();
    for (int side = 0; side < 2; ++side) {
        GkCurve* curve = side == 0 ? startCurve : endCurve;
        GkVertex* vertex = side == 0 ? sv : ov;
        if (!curve) {
            SetSame(vertex, vertex);
            continue;
        }
        GkEdge* sideEdge = my_owning_edge(curve);
        if (!sideEdge)
            GKSWEEP_FAIL(1006);
        sideEdge->SetTolerance(side == 0 ? startTolerance : endTolerance, 1);
        GkVertex* image = nullptr;
        if (sideEdge->IsClosed()) {
            image = sideEdge->GetStartVertex();
        } else {
            GkVertex* a = sideEdge->GetStartVertex();
            GkVertex* b = sideEdge->GetOtherVertex(a);
            double da = a->GetPoint().DistanceBetween(vertex->GetPoint());
            double db = b->GetPoint().DistanceBetween(vertex->GetPoint());
            if (!(da < db)) {
                std::swap(a, b);
                std::swap(da, db);
            }
            image = b;
            double const near = side == 0 ? 2.0 * vertex->GetTolerance() : brepTolerance;
            GK_ASSERT(da < near);
            GK_ASSERT(db > near);
        }
        SetSame(vertex, image);
        if (side == 0) {
            SetHigher(vertex, sideEdge);
            startSideEdge = sideEdge;
            startImage = image;
        } else if (sideEdge->IsClosed()) {
            // A full turn: the vertex's image is the circle's own vertex.
        } else {
            SetHigher(vertex, sideEdge);
            endSideEdge = sideEdge;
            endImage = image;
        }
    }
    face = made;
    return 1000;
}

long GkTopologySweep::DoSweepEdgesHigher(GkRegion* region, GkTA<GkEdge*> const& edges)
{
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        if (!edge || GetToHigher(edge))
            continue;
        GkFace* face = nullptr;
        GkEdge *unused = nullptr, *startSide = nullptr, *endSide = nullptr, *top = nullptr;
        GkVertex *startImage = nullptr, *endImage = nullptr;
        GKSWEEP_CHECK(SweepEdgeHigh(region, edge, face, unused, startSide, endSide, top, startImage, endImage));
        if (!m_bTagging)
            continue;
        GkTagAttribute const* tag = my_tag_of(edge);
        if (!tag)
            GKSWEEP_FAIL(1006);
        if (top)
            my_attach_copy(top, *tag, my_side_offset);
        if (face)
            my_attach_copy(face, *tag, my_side_offset);
    }
    return 1000;
}

// ---- faces ----------------------------------------------------------------------------

long GkTopologySweep::SweepFaceSame(GkRegion* region, GkFace* face)
{
    if (!face)
        return 1000;
    GkBrep* brep = region ? region->GetBrep() : nullptr;
    if (!brep)
        GKSWEEP_FAIL(1006);
    if (GetToSame(face))
        GKSWEEP_FAIL(1001);
    GkContext const& context = *brep->GetContext();
    // A face of a few loops and edges keeps its lists on the stack.
    unsigned long sizeBuffer[4];
    GkEdge* profileEdgeBuffer[16];
    GkCurve* curveBuffer[16];
    GkOrTy orientationBuffer[16];
    GkVector3d pointBuffer[4];
    GkLoopuse* loopuseBuffer[4];
    GkTA<unsigned long> sizes(4, sizeBuffer, 0);
    GkTA<GkEdge*> profileEdges(16, profileEdgeBuffer, 0);
    GkTA<GkCurve*> curves(16, curveBuffer, 0);
    GkTA<GkOrTy> orientations(16, orientationBuffer, 0);
    GkTA<GkVector3d> points(4, pointBuffer, 0);
    GkTA<GkBSplineCurve*> noUV(context);
    GkTA<GkLoopuse*> loopuses(4, loopuseBuffer, 0);
    GkSurface* surface = nullptr;
    double faceTolerance = 0.0;
    long status = 1000;
    GkRegion* newRegion = nullptr;
    GkShell* shell = nullptr;
    GkFace* made = nullptr;
    try {
        if (face->GetUpwardFaceuse())
            face->GetUpwardFaceuse()->GetLoopuses(loopuses);
        for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
            GkLoopuse* loopuse = loopuses[i];
            if (loopuse->IsVertexLoopuse()) {
                GkVertex* vertex = loopuse->GetVertexuse() ? loopuse->GetVertexuse()->GetVertex() : nullptr;
                GkVertex* image = vertex ? GetToSame(vertex) : nullptr;
                GkVector3d point;
                if (image) {
                    point = image->GetPoint();
                } else {
                    double tolerance = 0.0;
                    long const status = m_rGeometry.VertexSweepSame(vertex, point, tolerance);
                    if (status != 1000) {
                        my_drop_loop(curves, noUV, nullptr);
                        GKSWEEP_FAIL(status);
                    }
                }
                points.Add(point);
                continue;
            }
            GkEdgeuse* useBuffer[16];
            GkTA<GkEdgeuse*> uses(16, useBuffer, 0);
            loopuse->GetEdgeuses(uses);
            sizes.Add(uses.GetSize());
            for (unsigned long k = 0; k < uses.GetSize(); ++k) {
                GkEdge* edge = uses[k]->GetEdge();
                GkCurve* curve = nullptr;
                double tolerance = 0.0;
                long const status = m_rGeometry.EdgeSweepSame(context, edge, curve, tolerance);
                if (status != 1000) {
                    my_drop_loop(curves, noUV, nullptr);
                    GKSWEEP_FAIL(status);
                }
                profileEdges.Add(edge);
                curves.Add(curve);
                orientations.Add(uses[k]->GetOrientation());
            }
        }
        status = m_rGeometry.FaceSweepSame(context, face, surface, faceTolerance);
        if (status == 1000 && !surface)
            status = 1006;
        if (status != 1000) {
            my_drop_loop(curves, noUV, surface);
            surface = nullptr;
            GKSWEEP_FAIL(status);
        }
        status = brep->MakeFaceWithCurves(region, sizes, &curves, nullptr, orientations, points, surface,
                                          surface->GetNaturalUVDomain(), 1, newRegion, shell, made);
        if (status == 1000 && !made)
            status = 1006;
    } catch (...) {
        // The copies no edge took and a surface no face holds are still the
        // sweep's, as on a refusal.
        my_drop_loop(curves, noUV, surface);
        throw;
    }
    if (status != 1000) {
        my_drop_loop(curves, noUV, surface);
        GKSWEEP_FAIL(status);
    }
    made->SetTolerance(faceTolerance);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (!curves[i])
            continue;
        GkEdge* image = my_owning_edge(curves[i]);
        if (!image)
            GKSWEEP_FAIL(1006);
        image->SetTolerance(faceTolerance, 1);
        GkEdge* edge = profileEdges[i];
        SetSame(edge, image);
        GkVertex* start = edge->GetStartVertex();
        SetSame(start, image->GetStartVertex());
        if (!edge->IsClosed())
            SetSame(edge->GetOtherVertex(start), image->GetOtherVertex(image->GetStartVertex()));
    }
    my_map_vertex_loops(face, made, *this);
    SetSame(face, made);
    if (m_bTagging) {
        GkTagAttribute const* tag = my_tag_of(face);
        if (!tag)
            GKSWEEP_FAIL(1006);
        my_attach_copy(made, *tag, -my_side_offset);
    }
    return 1000;
}

long GkTopologySweep::DoSweepFacesSame(GkRegion* region, GkTA<GkFace*> const& faces)
{
    GkTA<GkFace*> own(faces);
    for (unsigned long i = 0; i < own.GetSize(); ++i)
        if (own[i])
            GKSWEEP_CHECK(SweepFaceSame(region, own[i]));
    return 1000;
}

// A face swept higher is itself moved; its boundary is swept by the edge step.
long GkTopologySweep::DoSweepFacesHigher(GkRegion* region, GkTA<GkFace*> const& faces)
{
    return DoSweepFacesSame(region, faces);
}

// ---- tags -----------------------------------------------------------------------------

long GkTopologySweep::TagProfile(GkTA<GkFace*>* facesHigher, GkTA<GkEdge*>* edgesHigher, GkTA<GkVertex*>*,
                                 GkTA<GkFace*>* facesSame, GkTA<GkEdge*>* edgesSame, GkTA<GkVertex*>*)
{
    std::vector<GkEdge*> edges;
    edges.reserve(16);
    my_seen_set seen;
    auto addEdge = [&](GkEdge* edge) {
        if (edge && seen.insert(edge))
            edges.push_back(edge);
    };
    std::vector<GkFace*> faces;
    for (GkTA<GkEdge*>* list : {edgesHigher, edgesSame})
        for (unsigned long i = 0; list && i < list->GetSize(); ++i)
            addEdge((*list)[i]);
    for (GkTA<GkFace*>* list : {facesHigher, facesSame})
        for (unsigned long i = 0; list && i < list->GetSize(); ++i)
            faces.push_back((*list)[i]);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        GkFace* face = faces[i];
        if (!face)
            continue;
        GkTA<GkEdge*> own(*face->GetContext());
        face->GetEdges(own);
        for (unsigned long k = 0; k < own.GetSize(); ++k)
            addEdge(own[k]);
        if (!my_tag_of(face)) {
            long const values[8] = {m_lTagBase, -100001 - (long)i, 0, 0, 0, 0, 0, 0};
            my_attach_tag(face, values, 0, GK_ATTR_COPY_DELETE);
        }
    }
    for (std::size_t j = 0; j < edges.size(); ++j) {
        GkEdge* edge = edges[j];
        if (my_tag_of(edge))
            continue;
        GkTagAttribute const* curveTag = my_tag_of(edge->GetCurve());
        if (curveTag) {
            long const* c = curveTag->GetLongElementsAddress();
            long const values[8] = {m_lTagBase, 0, 1, c[0], c[1], 0, 0, 0};
            my_attach_tag(edge, values, 0, GK_ATTR_COPY_DELETE);
        } else {
            long const values[8] = {m_lTagBase, (long)j + 1, 0, 0, 0, 0, 0, 0};
            my_attach_tag(edge, values, 0, GK_ATTR_COPY_DELETE);
        }
    }
    return 1000;
}

// ---- following the sewing ---------------------------------------------------------------

namespace {

// The elements of the B-rep after a sewing, for membership questions only:
// a sorted list answers them without a node allocated per element.
class my_alive_set {
public:
    void Reserve(std::size_t n) { m_Elements.reserve(n); }
    void Add(void* element) { m_Elements.push_back(element); }
    void Seal() { std::sort(m_Elements.begin(), m_Elements.end()); }
    std::size_t count(void* element) const
    {
        return std::binary_search(m_Elements.begin(), m_Elements.end(), element) ? 1 : 0;
    }

private:
    std::vector<void*> m_Elements;
};

// The replaced elements that the sewing deleted, each with the element that
// replaced it last, sorted by element: the lists and maps ask it only which
// element replaced a dead one, and a sorted array answers that without a
// node allocated, and later freed, per replacement.
class my_dead_set {
public:
    struct Entry {
        void* dead;
        void* by;
    };
    // Takes the replacements in their order; a later one of the same element
    // overrides an earlier one, as assigning them in turn would.
    void Take(std::vector<std::pair<void*, void*>> const& replacements, my_alive_set const& alive)
    {
        for (auto const& pair : replacements)
            if (!alive.count(pair.first))
                m_Entries.push_back(Entry{pair.first, pair.second});
        std::stable_sort(m_Entries.begin(), m_Entries.end(),
                         [](Entry const& a, Entry const& b) { return a.dead < b.dead; });
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_Entries.size(); ++i) {
            if (i + 1 < m_Entries.size() && m_Entries[i + 1].dead == m_Entries[i].dead)
                continue;
            m_Entries[kept++] = m_Entries[i];
        }
        m_Entries.resize(kept);
    }
    bool empty() const { return m_Entries.empty(); }
    std::vector<Entry> const& Entries() const { return m_Entries; }
    // The element that replaced dead, or null when dead is not one of them.
    Entry const* Find(void* dead) const
    {
        auto const it = std::lower_bound(m_Entries.begin(), m_Entries.end(), dead,
                                         [](Entry const& e, void* key) { return e.dead < key; });
        return it != m_Entries.end() && it->dead == dead ? &*it : nullptr;
    }

private:
    std::vector<Entry> m_Entries;
};

template <class T> void my_follow_list(GkTA<T*>* list, my_alive_set const& alive, my_dead_set const& kept)
{
    if (!list)
        return;
    for (unsigned long i = 0; i < list->GetSize(); ++i) {
        void* element = (*list)[i];
        for (int guard = 0; element && !alive.count(element) && guard < 64; ++guard) {
            my_dead_set::Entry const* const found = kept.Find(element);
            if (!found)
                break;
            element = found->by;
        }
        (*list)[i] = static_cast<T*>(element);
    }
}

void* my_survivor(void* element, my_alive_set const& alive, my_dead_set const& kept)
{
    for (int guard = 0; element && !alive.count(element) && guard < 64; ++guard) {
        my_dead_set::Entry const* const found = kept.Find(element);
        if (!found)
            return nullptr;
        element = found->by;
    }
    return element && alive.count(element) ? element : nullptr;
}

// The dead elements in the order a hash map filled with the replacements in
// turn walks them. The moves below take that order: two dead elements of one
// survivor leave the entry of the first one walked. It is made only when a
// map names a dead element.
class my_dead_order {
public:
    my_dead_order(std::vector<std::pair<void*, void*>> const& replacements, my_alive_set const& alive)
        : m_rReplacements(replacements), m_rAlive(alive), m_bMade(false)
    {
    }
    std::unordered_map<void*, void*> const& Get()
    {
        if (!m_bMade) {
            for (auto const& pair : m_rReplacements)
                if (!m_rAlive.count(pair.first))
                    m_Map[pair.first] = pair.second;
            m_bMade = true;
        }
        return m_Map;
    }

private:
    std::vector<std::pair<void*, void*>> const& m_rReplacements;
    my_alive_set const& m_rAlive;
    std::unordered_map<void*, void*> m_Map;
    bool m_bMade;
};

// Rewrites a map and its reverse so that neither names a deleted element:
// only the entries of the dead are looked up, never the whole map.
void my_follow_maps(GkMapPtrToPtr& forward, GkMapPtrToPtr& reverse, my_alive_set const& alive,
                    my_dead_set const& kept, my_dead_order& order)
{
    // A map that empties gives back its table and records, and the entries
    // moved back in below would take new ones: a placeholder keyed by a
    // local address, which no element shares, keeps a filled map filled
    // until the move is done.
    char placeholder = 0;
    void* const hold = &placeholder;
    int const holdForward = forward.GetCount() > 0, holdReverse = reverse.GetCount() > 0;
    if (holdForward)
        forward.SetAt(hold, hold);
    if (holdReverse)
        reverse.SetAt(hold, hold);
    // Lookups change nothing, and nothing is removed or moved until one
    // finds a dead element: when none does, the walk below would only look
    // them all up, in whatever order.
    bool named = false;
    void* ignored = nullptr;
    for (auto const& dead : kept.Entries())
        if (forward.Lookup(dead.dead, ignored) || reverse.Lookup(dead.dead, ignored)) {
            named = true;
            break;
        }
    std::vector<std::pair<void*, void*>> moved;
    if (named) {
        for (auto const& dead : order.Get()) {
            void* value = nullptr;
            if (forward.Lookup(dead.first, value)) {
                moved.emplace_back(dead.first, value);
                forward.RemoveKey(dead.first);
                if (reverse.GetValueAt(value) == dead.first)
                    reverse.RemoveKey(value);
            }
            void* from = nullptr;
            if (reverse.Lookup(dead.first, from)) {
                moved.emplace_back(from, dead.first);
                reverse.RemoveKey(dead.first);
                if (forward.GetValueAt(from) == dead.first)
                    forward.RemoveKey(from);
            }
        }
    }
    for (auto const& pair : moved) {
        void* key = my_survivor(pair.first, alive, kept);
        void* value = my_survivor(pair.second, alive, kept);
        void* existing = nullptr;
        if (!key || !value || forward.Lookup(key, existing))
            continue;
        forward.SetAt(key, value);
        if (!reverse.Lookup(value, existing))
            reverse.SetAt(value, key);
    }
    if (holdForward)
        forward.RemoveKey(hold);
    if (holdReverse)
        reverse.RemoveKey(hold);
}

} // namespace

namespace {

// A map's default table is thousands of buckets, cleared when first used; a
// sweeper keeps four, so a small profile spent more on clearing them than on
// sweeping. A small body gets small tables instead, a large one the default
// (never larger: a few faces swept in a large body must not pay for all of
// it). The maps are only looked up, never walked: the size changes nothing
// but the time.
void my_size_maps(GkBrep const* brep, GkMapPtrToPtr* const (&maps)[4])
{
    for (GkMapPtrToPtr* map : maps)
        if (map->GetCount())
            return;
    // The count the edge list records: a copy of the list only to count it
    // would fetch every edge of a large body.
    GkOwningTopology const* edges = brep->GetEdgeList();
    unsigned long const wanted = 8 * ((edges ? edges->GetSize() : 0) + 2);
    unsigned long size = 16;
    while (size < wanted && size < 4096)
        size *= 2;
    for (GkMapPtrToPtr* map : maps)
        map->InitHashTable(size, 0);
}

} // namespace

void GkTopologySweep::FollowSewing(GkBrep* brep, GkSweepSewCallBack const& callBack, GkTA<GkFace*>* list0,
                                   GkTA<GkEdge*>* list1, GkTA<GkVertex*>* list2, GkTA<GkFace*>* list3,
                                   GkTA<GkEdge*>* list4, GkTA<GkVertex*>* list5)
{
    if (!brep || callBack.GetReplacements().empty())
        return;
    GkContext const& context = *brep->GetContext();
    my_alive_set alive;
    GkTA<GkVertex*> vertices(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkFace*> faces(context);
    brep->GetVertices(vertices);
    brep->GetEdges(edges);
    brep->GetFaces(faces);
    alive.Reserve(vertices.GetSize() + edges.GetSize() + faces.GetSize());
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        alive.Add(vertices[i]);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        alive.Add(edges[i]);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        alive.Add(faces[i]);
    alive.Seal();
    my_dead_set kept;
    kept.Take(callBack.GetReplacements(), alive);
    if (kept.empty())
        return;
    my_dead_order order(callBack.GetReplacements(), alive);
    my_follow_maps(*m_pSameMap, *m_pFromSameMap, alive, kept, order);
    my_follow_maps(*m_pHigherMap, *m_pFromHigherMap, alive, kept, order);
    my_follow_list(list0, alive, kept);
    my_follow_list(list1, alive, kept);
    my_follow_list(list2, alive, kept);
    my_follow_list(list3, alive, kept);
    my_follow_list(list4, alive, kept);
    my_follow_list(list5, alive, kept);
}

// ---- the driver -----------------------------------------------------------------------

long GkTopologySweep::DoSweep(GkBrep* brep, GkRegion* region, GkTA<GkFace*>* facesHigher,
                              GkTA<GkEdge*>* edgesHigher, GkTA<GkVertex*>* verticesHigher,
                              GkTA<GkFace*>* facesSame, GkTA<GkEdge*>* edgesSame, GkTA<GkVertex*>* verticesSame)
{
    GkBrep* regionBrep = region ? region->GetBrep() : nullptr;
    GkBrep* separate = nullptr;
    if (m_bSeparateBody) {
        if (!regionBrep)
            GKSWEEP_FAIL(1006);
        separate = new (*regionBrep->GetContext()) GkBrep;
        if (!separate)
            GKSWEEP_FAIL(1001);
        separate->SetTolerance(regionBrep->GetTolerance());
    }
    struct SeparateGuard {
        GkBrep* brep;
        ~SeparateGuard() { delete brep; }
    } separateGuard{separate};
    if (brep && brep->GetContext()) {
        GkMapPtrToPtr* const maps[4] = {m_pSameMap, m_pHigherMap, m_pFromSameMap, m_pFromHigherMap};
        my_size_maps(brep, maps);
    }

    for (unsigned long step = 0; step < m_lRepetitions; ++step) {
        if (step)
            my_update_argument_arrays(facesHigher, edgesHigher, verticesHigher, facesSame, edgesSame, verticesSame,
                                      this);
        if (!brep)
            GKSWEEP_FAIL(1006);
        int const wholeBody =
            !facesHigher && !edgesHigher && !verticesHigher && !facesSame && !edgesSame && !verticesSame;
        GkRegion* target = separate ? separate->GetInfiniteRegion() : region;
        if (!target || !target->GetBrep())
            GKSWEEP_FAIL(1006);
        int closed = 0;
        {
            long const status = m_rGeometry.IsSweepClosed(step + 1, closed);
            if (status != 1000)
                GKSWEEP_FAIL(status);
        }
        GkContext const& context = *brep->GetContext();
        if (wholeBody) {
            GkTA<GkVertex*> vertices(context);
            GkTA<GkVertex*> isolated(context);
            GkTA<GkFace*> faces(context);
            GkTA<GkEdge*> edges(context);
            brep->GetVertices(vertices);
            for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
                GkTA<GkEdge*> around(context);
                vertices[i]->GetEdges(around);
                if (!around.GetSize())
                    isolated.Add(vertices[i]);
            }
            brep->GetFaces(faces);
            brep->GetEdges(edges);
            if (m_bTagging)
                TagProfile(&faces, &edges, nullptr, nullptr, nullptr, nullptr);
            GKSWEEP_CHECK(DoSweepVerticesHigher(target, isolated));
            GKSWEEP_CHECK(DoSweepEdgesHigher(target, edges));
            if (closed) {
                for (unsigned long i = 0; i < faces.GetSize(); ++i)
                    SetSame(faces[i], faces[i]);
            } else {
                GKSWEEP_CHECK(DoSweepFacesHigher(target, faces));
            }
        } else {
            TagProfile(facesHigher, edgesHigher, verticesHigher, facesSame, edgesSame, verticesSame);
            // A profile of a few faces and edges keeps its lists on the stack.
            GkEdge* sweepEdgeBuffer[16];
            GkVertex* sweepVertexBuffer[8];
            GkTA<GkEdge*> sweepEdges(16, sweepEdgeBuffer, 0);
            GkTA<GkVertex*> sweepVertices(8, sweepVertexBuffer, 0);
            my_seen_set seenEdges;
            my_seen_set seenVertices;
            for (unsigned long i = 0; edgesHigher && i < edgesHigher->GetSize(); ++i)
                my_add_unique(sweepEdges, seenEdges, (*edgesHigher)[i]);
            for (unsigned long i = 0; facesHigher && i < facesHigher->GetSize(); ++i) {
                GkFace* face = (*facesHigher)[i];
                if (!face)
                    continue;
                GkEdge* ownBuffer[16];
                GkTA<GkEdge*> own(16, ownBuffer, 0);
                face->GetEdges(own);
                for (unsigned long k = 0; k < own.GetSize(); ++k)
                    my_add_unique(sweepEdges, seenEdges, own[k]);
                GkLoopuse* loopuseBuffer[4];
                GkTA<GkLoopuse*> loopuses(4, loopuseBuffer, 0);
                if (face->GetUpwardFaceuse())
                    face->GetUpwardFaceuse()->GetLoopuses(loopuses);
                for (unsigned long k = 0; k < loopuses.GetSize(); ++k)
                    if (loopuses[k]->IsVertexLoopuse() && loopuses[k]->GetVertexuse())
                        my_add_unique(sweepVertices, seenVertices, loopuses[k]->GetVertexuse()->GetVertex());
            }
            if (sweepVertices.GetSize())
                GKSWEEP_CHECK(DoSweepVerticesHigher(target, sweepVertices));
            if (facesHigher) {
                if (closed) {
                    for (unsigned long i = 0; i < facesHigher->GetSize(); ++i)
                        SetSame((*facesHigher)[i], (*facesHigher)[i]);
                } else {
                    GKSWEEP_CHECK(DoSweepFacesHigher(target, *facesHigher));
                }
            }
            if (facesSame)
                GKSWEEP_CHECK(DoSweepFacesSame(target, *facesSame));
            if (edgesSame)
                GKSWEEP_CHECK(DoSweepEdgesSame(target, *edgesSame));
            if (verticesHigher)
                GKSWEEP_CHECK(DoSweepVerticesHigher(target, *verticesHigher));
            if (verticesSame)
                GKSWEEP_CHECK(DoSweepVerticesSame(target, *verticesSame));
            if (sweepEdges.GetSize())
                GKSWEEP_CHECK(DoSweepEdgesHigher(target, sweepEdges));
        }

        if (separate) {
            regionBrep->SetMakeComposites(1);
            // Held for the merge only: left set, the solver would refuse the B-rep.
            GkTemporaryChangeValue<int32_t> editing(regionBrep->EditInProgressFlag(), 1);
            GkMerge merge(*regionBrep->GetContext(), regionBrep, separate, regionBrep->GetTolerance(),
                          my_merge_angle);
            GkBrep* merged = nullptr;
            GKSWEEP_CHECK(merge.PiecewiseMerge(nullptr, 1, 1, merged));
        } else if (m_bDoSewing) {
            GkSweepSewCallBack callBack(this);
            GkSew sew(callBack, brep->GetTolerance(), 1, 1);
            unsigned long sewn = 0, open = 0;
            double vertexGap = 0.0, edgeGap = 0.0;
            long const status = sew.DoSewing(brep, nullptr, nullptr, sewn, open, vertexGap, edgeGap);
            FollowSewing(brep, callBack, facesHigher, edgesHigher, verticesHigher, facesSame, edgesSame,
                         verticesSame);
            if (status != 1000)
                GKSWEEP_FAIL(status);
        }
    }
    return 1000;
}
