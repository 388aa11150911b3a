// The result assembled inside A: faces of B copied with their edges and
// vertices (each element of B copied once, related to its copy), coincident
// face pairs, and the clean-up of edges along the intersection.

#include "GkMerge.h"

#include "GkMergeInternal.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkPointClass.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkTopology.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"
#include "gkos_errorInternal.h"

#include "GkAttribute.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkLine.h"
#include "GkPlane.h"
#include "GkSphere.h"
#include "GkSurfaceCrossingsKept.h"
#include "my_nurbs_crv.h"

#include <cstring>
#include <exception>
#include <typeinfo>

bool my_nurb_surface_copyable(qd_surface const* source);

#define GKMG_REPORT(code) gkos_ErrorMessage((long)(code), "GkMerge", __LINE__, (unsigned short const*)0)

namespace {

// Fraction of a B edge at which its side of A is tested when no related
// edge gives the region.
const double kRegionSampleFraction = 0.456789;

long my_fail(long status)
{
    GKMG_REPORT(status);
    return status;
}

GkRegion* my_region_of(const GkEdgeuse* edgeuse)
{
    GkShell* shell = edgeuse ? edgeuse->GetShell() : nullptr;
    return shell ? shell->GetRegion() : nullptr;
}

GkRegion* my_region_of(const GkFaceuse* faceuse)
{
    GkShell* shell = faceuse ? faceuse->GetShell() : nullptr;
    return shell ? shell->GetRegion() : nullptr;
}

// The start vertex of an edgeuse and the other vertex of its edge.
void my_ends(const GkEdgeuse* edgeuse, GkVertex*& start, GkVertex*& end)
{
    GkVertexuse* vu = edgeuse->GetVertexuse();
    start = vu ? vu->GetVertex() : nullptr;
    GkEdge* edge = edgeuse->GetEdge();
    end = (edge && start) ? edge->GetOtherVertex(start) : nullptr;
}

// Whether two curves are plain B-splines of the same record, to the bit: a
// point of one is then the point of the other at the same parameter, its
// evaluation reading nothing but the record and the parameter.
bool my_same_plain_spline(const GkCurve& a, const GkCurve& b)
{
    if (typeid(a) != typeid(GkBSplineCurve) || typeid(b) != typeid(GkBSplineCurve))
        return false;
    const qd_curve* ra = static_cast<const GkBSplineCurve&>(a).GetQdNurbPointer();
    const qd_curve* rb = static_cast<const GkBSplineCurve&>(b).GetQdNurbPointer();
    if (!ra || !rb)
        return false;
    if (ra == rb)
        return true;
    if (!ra->knotvector || !rb->knotvector || !ra->polygon || !rb->polygon || !ra->knotvector->knots ||
        !rb->knotvector->knots || !ra->polygon->points || !rb->polygon->points)
        return false;
    if (ra->degree != rb->degree || ra->knotvector->last != rb->knotvector->last ||
        ra->polygon->last != rb->polygon->last || ra->knotvector->last < 0 || ra->polygon->last < 0)
        return false;
    return std::memcmp(ra->knotvector->knots, rb->knotvector->knots,
                       sizeof(double) * ((std::size_t)ra->knotvector->last + 1)) == 0 &&
           std::memcmp(static_cast<const void*>(ra->polygon->points), static_cast<const void*>(rb->polygon->points),
                       sizeof(qd_cpoint) * ((std::size_t)ra->polygon->last + 1)) == 0;
}

// A curve of a piece's B-rep that its merge into A hands over in place of a
// copy, the piece being deleted when the merge is done. Only the two kinds
// whose copy is their own fields and the record: the copy's record is the
// source's, block for block, when the source passes the copy's checks (a
// line's record is built on the way, as the copy builds it), and it comes
// with no attribute, no owner and no cache. The curve is put in that state:
// it must hold no attribute, and its cache, made while the piece was
// intersected with A, goes (a cached curve is boxed from its tree, a fresh
// copy from its polygon). The caller clears the owner. With uncachedOnly a
// curve holding a cache is left to be copied: the take then leaves the
// caches, their order included, as the copy leaves them.
bool my_take_curve(GkCurve* curve, const GkContext& context, bool uncachedOnly = false)
{
    if (!curve || (typeid(*curve) != typeid(GkBSplineCurve) && typeid(*curve) != typeid(GkLine)) ||
        curve->GetContext() != &context || curve->HasAttributeSlot())
        return false;
    GkBSplineCurve* const spline = static_cast<GkBSplineCurve*>(curve);
    if (spline->IsNurbBorrowed())
        return false;
    const qd_curve* const record = spline->GetQdNurbPointer();
    if (!record || !my_nurb_curve_copies_valid(record))
        return false;
    // Asked once the record is had, nothing else coming before the take: a
    // curve without a cache has none to give up.
    if (uncachedOnly)
        return GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, curve) == nullptr;
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_CURVE, curve);
    return true;
}

// Lets go of the trim curve an edgeuse stores, without deleting it.
struct my_trim_holder : GkEdgeuse {
    static void Release(GkEdgeuse* use) { use->*(&my_trim_holder::m_pUVTrimCurve) = nullptr; }
};

// The same for the surface of a piece's face: a plane, cylinder or sphere,
// whose copy is its own fields, the record (built on the way, as the copy
// builds it) with its knots fixed up as a made surface's are, and for the
// two of revolution a copy of the generator, taken the same way. Its
// attributes are the source's when each is shared and held by nobody after
// the source (the copy would be added as their last holder and the source
// would leave them when the piece goes), and nothing of its caches or kept
// crossings is left. The caller clears the owner.
bool my_take_surface(GkSurface* surface, const GkContext& context)
{
    const std::type_info& kind = typeid(*surface);
    if ((kind != typeid(GkPlane) && kind != typeid(GkCylinder) && kind != typeid(GkSphere)) ||
        surface->GetContext() != &context)
        return false;
    GkBSplineSurface* const net = static_cast<GkBSplineSurface*>(surface);
    if (net->IsBorrowed() || net->EnsureNet() != 1000)
        return false;
    qd_surface* const record = static_cast<qd_surface*>(net->GetQdNurbPointer());
    if (!record || !my_nurb_surface_copyable(record))
        return false;
    if (surface->HasAttributeSlot()) {
        GkAttribute* attributeRoom[8];
        GkTA<GkAttribute*> attributes(8, attributeRoom, 0);
        attributes.SetContext(&context);
        surface->GetAttributes(attributes);
        GkTA<GkAObject*> users(context);
        for (unsigned long i = 0; i < attributes.GetSize(); ++i) {
            GkAttribute* const attribute = attributes[i];
            if (!attribute || typeid(*attribute) != typeid(GkPointerAttribute) ||
                (attribute->GetBehavior() != GK_ATTR_SHARE_DELETE && attribute->GetBehavior() != GK_ATTR_SHARE_KEEP) ||
                (attribute->GetContext() && attribute->GetContext()->GetAttributeHold()))
                return false;
            attribute->GetUsers(users);
            if (users.GetSize() == 0 || users[users.GetSize() - 1] != surface)
                return false;
        }
    }
    // Last: the generator's cache goes with it.
    if (kind != typeid(GkPlane)) {
        GkBSplineCurve* const generator = static_cast<GkSurfOfRevolution*>(surface)->GetGenCurve();
        if (!generator || generator->GetOwner() != nullptr || !my_take_curve(generator, context))
            return false;
    }
    my_fixup_knotvector(record->knotvector_u, 1e-12);
    my_fixup_knotvector(record->knotvector_v, 1e-12);
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_TRIM_SURFACE, surface);
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_SURFACE, surface);
    if (GkSurfaceCrossingsKept::Current())
        GkSurfaceCrossingsKept::Forget(surface);
    return true;
}

// The copy of a face of a piece's B-rep into A that may take the piece's
// geometry over (see my_take_curve): the face, the piece's edges whose
// curves went to A, and whether its surface went. Such an edge has all its
// edgeuses on the face, and such a surface no other face, so once the face
// is made nothing reads them but the piece's deletion, and they are let go
// of then. A piece copied into its fresh B-rep from a pieces B-rep that goes
// after the run (see gkmg_PiecesGoScope) takes the curves that hold no cache
// the same way, and its surface not.
struct my_face_take {
    const GkMerge* merge;
    GkFace* face;
    const GkContext* context;
    GkEdge* given[16];
    int count;
    GkSurface* surface;
    bool uncachedOnly;

    ~my_face_take()
    {
        if (surface && surface->GetOwner() == nullptr)
            surface->SetOwner(face); // A's face was not made: the piece keeps it
        else if (surface && face->GetSurfacePointer() == surface && surface->GetOwner() != static_cast<GkObject*>(face))
            face->SetSurface(nullptr);
        for (int i = 0; i < count; ++i) {
            GkCurve* const curve = given[i]->GetCurve();
            if (curve && curve->GetOwner() == nullptr)
                curve->SetOwner(given[i]); // A's edge was not made: the piece keeps it
            else if (curve && curve->GetOwner() != static_cast<GkObject*>(given[i]))
                given[i]->SetCurve(nullptr);
        }
    }
};

thread_local my_face_take* t_faceTake = nullptr;

class my_face_take_scope {
public:
    explicit my_face_take_scope(my_face_take* take) : m_pSaved(t_faceTake) { t_faceTake = take; }
    ~my_face_take_scope() { t_faceTake = m_pSaved; }
    my_face_take_scope(const my_face_take_scope&) = delete;
    my_face_take_scope& operator=(const my_face_take_scope&) = delete;

private:
    my_face_take* m_pSaved;
};

// Whether the curve of a piece's edge can go to A: the edge owns it alone,
// and every edgeuse of the edge is on the face being copied.
bool my_takes_edge_curve(my_face_take& take, GkEdge* source, GkCurve* curve)
{
    if (take.count >= 16 || source->GetType() != GK_TYPE_EDGE ||
        curve->GetOwner() != static_cast<GkObject*>(source))
        return false;
    GkEdgeuse* ringBuffer[8];
    GkTA<GkEdgeuse*> ring(8, ringBuffer, 0);
    ring.SetContext(take.context);
    source->GetEdgeuses(ring);
    if (ring.GetSize() == 0)
        return false;
    for (unsigned long i = 0; i < ring.GetSize(); ++i)
        if (ring[i]->GetFace() != take.face)
            return false;
    if (!my_take_curve(curve, *take.context, take.uncachedOnly))
        return false;
    curve->SetOwner(nullptr);
    take.given[take.count++] = source;
    return true;
}

// The copy of a face on a copy of its surface takes the trim curves of the
// source's edgeuses along: its parameters are the source's, and a copy
// without them drops every edge onto the surface again, which costs more
// than the rest of a boolean that only classifies the copy. A use is paired
// with the source use of the same orientation whose edge stands for its own
// (the two uses of a seam differ in orientation), the two edges must run
// alike, and the trim must start at the new use's start vertex; anything
// else is left to be dropped as before. The source's uses are those the
// caller listed before making the face: making it in A leaves B's loops
// as they were.
//
// A piece's copy into A takes the trims over (see my_take_curve) when no
// other use of the face hands the same one: the pair's use storing it lets
// go of it.
void my_copy_trims(const GkTopologyIntersector& ti, const GkFaceuse* source, const GkTA<GkEdgeuse*>& from,
                   const GkFace* made, const GkSurface& surface, bool take, bool uncachedOnly)
{
    GkFaceuse* upward = nullptr;
    GkFaceuse* other = nullptr;
    made->GetFaceuses(upward, other);
    GkFaceuse* target = upward && upward->GetOrientation() == source->GetOrientation() ? upward : other;
    if (!target || target->GetOrientation() != source->GetOrientation())
        return;
    const GkContext* context = made->GetContext();
    if (!context)
        return;
    GkTA<GkEdgeuse*> to(*context);
    target->GetEdgeuses(to);
    for (unsigned long i = 0; i < to.GetSize(); ++i) {
        GkEdgeuse* use = to[i];
        if (use->GetUVTrimCurve())
            continue;
        GkEdgeuse* match = nullptr;
        int count = 0;
        for (unsigned long k = 0; k < from.GetSize(); ++k) {
            if (from[k]->GetOrientation() == use->GetOrientation() &&
                ti.GetBrep(from[k]->GetEdge()) == static_cast<GkTopology*>(use->GetEdge())) {
                match = from[k];
                ++count;
            }
        }
        GkBSplineCurve* trim = count == 1 ? match->GetUVTrimCurve() : nullptr;
        GkEdge* edge = use->GetEdge();
        GkEdge* sourceEdge = match ? match->GetEdge() : nullptr;
        if (!trim || !edge || !sourceEdge)
            continue;
        // The trim follows the source edge's parameters: the edge must run
        // with them, over the same interval, not merely join the same points.
        GkExtent1d const a = edge->GetInterval(), b = sourceEdge->GetInterval();
        if (a.GetMin() != b.GetMin() || a.GetMax() != b.GetMax() || !edge->GetCurve() || !sourceEdge->GetCurve())
            continue;
        bool same = true;
        // An edge curve copied from the source's evaluates as it does: the
        // source's point is taken as the edge's.
        bool const twins = my_same_plain_spline(*edge->GetCurve(), *sourceEdge->GetCurve());
        for (double fraction : {0.0, 0.37, 1.0}) {
            GkVector3d p, q;
            double const t = a.Evaluate(fraction);
            same = same && edge->GetCurve()->EvaluatePoint(t, p) == 1000 &&
                   (twins ? (q = p, true) : sourceEdge->GetCurve()->EvaluatePoint(t, q) == 1000) &&
                   (p - q).Length() <= edge->GetTolerance();
        }
        if (!same)
            continue;
        // The trim runs with the edge: the use starts at its start when the
        // use runs along the edge, at its end otherwise.
        GkExtent1d const range = trim->GetNaturalInterval();
        GkVector3d uv, point;
        if (trim->EvaluatePoint(use->GetOrientation() == 1 ? range.GetMin() : range.GetMax(), uv) != 1000 ||
            surface.EvaluatePoint(GkVector2d(uv.x, uv.y), point) != 1000)
            continue;
        GkVertexuse* start = use->GetVertexuse();
        GkVertex* vertex = start ? start->GetVertex() : nullptr;
        if (!vertex || (point - vertex->GetPoint()).Length() > vertex->GetTolerance())
            continue;
        if (take) {
            GkEdgeuse* const holder = match->GetUVTrimCurvePointer() == trim ? match : match->GetMate();
            bool alone = holder && holder->GetUVTrimCurvePointer() == trim && trim->GetOwner() == nullptr;
            for (unsigned long k = 0; k < from.GetSize() && alone; ++k)
                alone = from[k] == match || from[k]->GetUVTrimCurve() != trim;
            if (alone && my_take_curve(trim, *context, uncachedOnly)) {
                my_trim_holder::Release(holder);
                use->SetUVTrimCurve(trim, 0.0);
                continue;
            }
        }
        GkCurve* copy = nullptr;
        if (trim->Copy(*context, copy) != 1000 || !copy || !copy->IsKindOf(14033)) {
            delete copy;
            continue;
        }
        use->SetUVTrimCurve(static_cast<GkBSplineCurve*>(copy), 0.0);
    }
}

} // namespace

long GkMerge::MergeVertex(GkVertex* vertex, GkRegion* region, GkVertex*& result)
{
    result = nullptr;
    GkTopologyIntersector& ti = m_sTopologyIntersector;
    GkBrep* a = ti.GetPrimaryBrep();
    if (vertex == nullptr || a == nullptr)
        return my_fail(1006);
    GkVertex* mine = static_cast<GkVertex*>(ti.GetBrep(vertex));
    if (mine == nullptr) {
        GkShell* shell = nullptr;
        long status = a->MakeShellVertex(region, vertex->GetPoint(), shell, mine);
        if (status == 1000)
            status = ti.Relate(mine, vertex);
        if (status != 1000)
            return my_fail(status);
    }
    if (mine->GetTolerance() < vertex->GetTolerance()) {
        long status = mine->SetTolerance(vertex->GetTolerance(), 1);
        if (status != 1000)
            return my_fail(status);
    }
    vertex->Notify(GK_NOTIFY_COPY, mine, nullptr);
    result = mine;
    return 1000;
}

namespace {

// A copy of a curve or surface made for the element a call is making: the
// call's until that element holds it. An exhausted heap before then goes on
// as an exception, the merge unwinding with it, and the copy goes too (the
// relation made for it goes with the merge). An element holding it is one of
// the B-rep's list given, which is walked in place.
inline bool my_holds(const GkFace* face, const GkSurface* surface) { return face->GetSurfacePointer() == surface; }
inline bool my_holds(const GkEdge* edge, const GkCurve* curve) { return edge->GetCurve() == curve; }

template <class T, class E> struct my_copy_guard {
    T* copy;
    const GkOwningTopology* holders;
    int const unwinding = std::uncaught_exceptions();
    ~my_copy_guard()
    {
        if (!copy || std::uncaught_exceptions() <= unwinding || copy->GetOwner())
            return;
        T* const made = copy;
        if (!gkmg_AnyListed<E>(holders, [made](E* element) { return my_holds(element, made); }))
            delete made;
    }
};

} // namespace

long GkMerge::MergeEdge(GkEdgeuse* edgeuse, GkRegion* region, GkEdge*& result)
{
    result = nullptr;
    GkTopologyIntersector& ti = m_sTopologyIntersector;
    GkBrep* a = ti.GetPrimaryBrep();
    GkEdge* source = edgeuse ? edgeuse->GetEdge() : nullptr;
    if (source == nullptr || a == nullptr)
        return my_fail(1006);
    GkEdge* mine = static_cast<GkEdge*>(ti.GetBrep(source));
    my_copy_guard<GkCurve, GkEdge> copyGuard{nullptr, a->GetEdgeList()};
    if (mine == nullptr) {
        GkCurve* sourceCurve = source->GetCurve();
        GkObject* related = sourceCurve ? ti.GetBrep(sourceCurve) : nullptr;
        GkCurve* curve = related && related->IsKindOf(14001) ? static_cast<GkCurve*>(related) : nullptr;
        if ((curve == nullptr || !a->GetMakeComposites()) && sourceCurve != nullptr) {
            curve = nullptr;
            my_face_take* const take = t_faceTake && t_faceTake->merge == this && related == nullptr ? t_faceTake : nullptr;
            long status = 1000;
            if (take && my_takes_edge_curve(*take, source, sourceCurve))
                curve = sourceCurve;
            else {
                status = sourceCurve->Copy(*a->GetContext(), curve);
                copyGuard.copy = curve;
            }
            if (status == 1000 && curve == nullptr)
                status = 1006;
            if (status == 1000 && related == nullptr)
                status = ti.Relate(curve, sourceCurve);
            if (status != 1000)
                return my_fail(status);
        }
        GkVertex* ends[2] = {nullptr, nullptr};
        my_ends(edgeuse, ends[0], ends[1]);
        if (edgeuse->GetOrientation() == 2)
            std::swap(ends[0], ends[1]);
        GkVertex* mineEnds[2] = {nullptr, nullptr};
        for (int k = 0; k < 2; ++k) {
            mineEnds[k] = ends[k] ? static_cast<GkVertex*>(ti.GetBrep(ends[k])) : nullptr;
            if (mineEnds[k] == nullptr && ends[k] != nullptr) {
                long status = MergeVertex(ends[k], region, mineEnds[k]);
                if (status != 1000)
                    return status;
            }
            if (mineEnds[k] == nullptr)
                return my_fail(1006);
        }
        long status = a->MakeWireEdge(region, mineEnds[0], mineEnds[1], curve, source->GetInterval(), 1, mine);
        if (status == 1000)
            status = ti.Relate(mine, source);
        if (status != 1000)
            return my_fail(status);
    }
    if (source->GetTolerance() > mine->GetTolerance()) {
        long status = mine->SetTolerance(source->GetTolerance(), 1);
        if (status != 1000)
            return my_fail(status);
    }
    source->Notify(GK_NOTIFY_COPY, mine, nullptr);
    result = mine;
    return 1000;
}

long GkMerge::MakeFaceuse(GkFaceuse* faceuse, GkRegion* region)
{
    GkTopologyIntersector& ti = m_sTopologyIntersector;
    GkBrep* a = ti.GetPrimaryBrep();
    GkBrep* b = ti.GetOtherBrep();
    if (faceuse == nullptr || a == nullptr || b == nullptr)
        return my_fail(1006);
    // 1. Work on the side of the face that lies outside B's infinite region.
    GkFaceuse* other = faceuse->GetOtherFaceuse();
    if (other && my_region_of(other) == b->GetInfiniteRegion() && my_region_of(faceuse) != b->GetInfiniteRegion())
        faceuse = other;
    GkFace* face = faceuse->GetFace();
    if (face == nullptr)
        return my_fail(1006);

    // 2. An earlier copy or a coincident face stands for it already.
    if (GkTopology* related = ti.GetBrep(face)) {
        face->Notify(GK_NOTIFY_COPY, related, nullptr);
        return 1000;
    }

    GkEdgeuse* useBuffer[32];
    GkTA<GkEdgeuse*> uses(32, useBuffer, 0);
    uses.SetContext(m_pContext);
    // Listed as GkFaceuse::GetEdgeuses lists them, loop by loop, with where
    // each loop's run starts: the loops below take their rings from here
    // when nothing reported on the way and every ring went in whole.
    GkLoopuse* listedBuffer[64];
    GkTA<GkLoopuse*> listed(64, listedBuffer, 0);
    unsigned long runBuffer[65];
    GkTA<unsigned long> runs(65, runBuffer, 0);
    bool runsKnown = true;
    {
        unsigned long const reports = gkos_ReportCount();
        faceuse->GetLoopuses(listed);
        GkEdgeuse* ringBuffer[64];
        GkTA<GkEdgeuse*> ring(64, ringBuffer, 0);
        for (unsigned long i = 0; i < listed.GetSize(); ++i) {
            listed[i]->GetEdgeuses(ring);
            unsigned long const at = uses.GetSize();
            runs.Add(at);
            uses.Append(ring);
            runsKnown = runsKnown && uses.GetSize() == at + ring.GetSize();
        }
        runs.Add(uses.GetSize());
        runsKnown = runsKnown && gkos_ReportCount() == reports && runs.GetSize() == listed.GetSize() + 1;
    }

    // 3. The region of A the face goes into.
    if (region == nullptr) {
        // The classification that kept the face may have asked A's edges
        // already, with nothing edited since.
        const GkMergeSectorsFound* known = gkmg_SectorsFound();
        if (known && (known->merge != this || known->primary != a || known->other != b))
            known = nullptr;
        for (unsigned long i = 0; i < uses.GetSize() && region == nullptr; ++i) {
            GkEdge* mine = static_cast<GkEdge*>(ti.GetBrep(uses[i]->GetEdge()));
            if (mine == nullptr)
                continue;
            GkEdgeuse* sector = nullptr;
            GkFaceuse* coincident = nullptr;
            long found = 1000;
            if (!known || !known->Take(mine, uses[i], found, sector, coincident))
                found = mine->FindRadialSector(uses[i], nullptr, 1, sector, coincident);
            if (found != 1000)
                continue;
            // Neither a sector nor a coincident face: nowhere to put it.
            if (sector == nullptr && coincident == nullptr)
                return my_fail(1001);
            if (coincident == nullptr)
                region = my_region_of(sector);
        }
        for (unsigned long i = 0; i < uses.GetSize() && region == nullptr; ++i) {
            GkEdge* edge = uses[i]->GetEdge();
            if (edge == nullptr || ti.GetBrep(edge) != nullptr || edge->GetCurve() == nullptr)
                continue;
            GkVector3d point;
            long status = edge->GetCurve()->EvaluatePoint(edge->GetInterval().Evaluate(kRegionSampleFraction), point);
            if (status != 1000)
                return my_fail(status);
            GkPointClass pc;
            {
                GkEditFlagScope solvable(a, 0);
                status = a->Point3DClassify(point, 0.0, 0, pc);
            }
            if (status != 1000)
                return my_fail(status);
            if (pc.m_lPointClass == GK_POINT_IN_REGION)
                region = static_cast<GkRegion*>(pc.m_pObject);
        }
        if (region == nullptr)
            return my_fail(1001);
    }

    // 4. Loops: vertices and edges of A standing for those of B. A piece's
    // copy hands its geometry over: the piece goes when the merge is done.
    const bool plain = !m_pMergeCallBack && !m_bImprinting && !m_bCookieCutter && a->GetContext() == m_pContext &&
                       b->GetContext() == m_pContext;
    const bool takes = plain && !m_bKeepOperand && gkmg_PieceGoes(this, a, b);
    const bool takesCurves = takes || (plain && gkmg_PieceCopyFromPiecesThatGo(this, a, b));
    my_face_take take{this, face, m_pContext, {}, 0, nullptr, !takes};
    my_face_take_scope taking(takesCurves ? &take : nullptr);
    GkTA<unsigned long> counts(*m_pContext);
    GkTA<GkEdgeuse*> sectors(*m_pContext);
    GkTA<GkVertex*> singles(*m_pContext);
    GkTA<GkLoopuse*> loops(*m_pContext);
    faceuse->GetLoopuses(loops);
    bool sameLoops = runsKnown && loops.GetSize() == listed.GetSize();
    for (unsigned long l = 0; sameLoops && l < loops.GetSize(); ++l)
        sameLoops = loops[l] == listed[l];
    for (unsigned long l = 0; l < loops.GetSize(); ++l) {
        GkLoopuse* loop = loops[l];
        GkTA<GkEdgeuse*> loopUses(*m_pContext);
        GkTA<GkVertexuse*> vertexuses(*m_pContext);
        unsigned long const reports = gkos_ReportCount();
        GkEdgeuse* const* ringUses = nullptr;
        unsigned long ringSize = 0;
        if (sameLoops) {
            ringUses = uses.GetDataArray() + runs[l];
            ringSize = runs[l + 1] - runs[l];
        } else {
            loop->GetEdgeuses(loopUses);
            ringUses = loopUses.GetDataArray();
            ringSize = loopUses.GetSize();
        }
        // A ring's vertex uses are the start uses of its edge uses in ring
        // order: GetVertexuses walks the ring again to list them. A walk
        // that reported is made again as before.
        bool const fromRing = !loop->IsVertexLoopuse() && gkos_ReportCount() == reports;
        if (!fromRing)
            loop->GetVertexuses(vertexuses);
        if (!loop->IsVertexLoopuse())
            counts.Add(ringSize);
        unsigned long const starts = fromRing ? ringSize : vertexuses.GetSize();
        for (unsigned long v = 0; v < starts; ++v) {
            GkVertex* mine = nullptr;
            GkVertexuse* const start = fromRing ? ringUses[v]->GetVertexuse() : vertexuses[v];
            long status = MergeVertex(start->GetVertex(), region, mine);
            if (status != 1000)
                return status;
            if (loop->IsVertexLoopuse() && v == 0)
                singles.Add(mine);
        }
        for (unsigned long e = 0; e < ringSize; ++e) {
            GkEdgeuse* use = ringUses[e];
            GkEdge* mine = nullptr;
            long status = MergeEdge(use, region, mine);
            if (status != 1000)
                return status;
            GkEdgeuse* primary = mine->GetPrimaryEdgeuse();
            if (primary == nullptr)
                return my_fail(1006);
            GkVertex *start = nullptr, *end = nullptr, *pStart = nullptr, *pEnd = nullptr;
            my_ends(use, start, end);
            my_ends(primary, pStart, pEnd);
            GkOrTy orientation = primary->GetOrientation();
            const GkOrTy opposite = orientation == 1 ? 2 : 1;
            if (start == end) {
                GkVector3d p, t0, t1, tp;
                status = use->NormalizedEvaluate(0.0, 0, p, &t0);
                if (status == 1000)
                    status = use->NormalizedEvaluate(1.0, 0, p, &t1);
                if (status == 1000)
                    status = primary->NormalizedEvaluate(0.0, 0, p, &tp);
                t1 = -1.0 * t1;
                if (status == 1000)
                    status = t0.Unitize();
                if (status == 1000)
                    status = t1.Unitize();
                if (status == 1000)
                    status = tp.Unitize();
                if (status != 1000)
                    return my_fail(status);
                // t1 already points back along the edge from its end: the
                // use runs with the primary one when its start tangent is
                // nearer tp than that backward tangent. Negating t1 a second
                // time would compare two equal tangents of a smooth closed
                // curve and leave the choice to rounding.
                if (!(t0.Dot(tp) > t1.Dot(tp)))
                    orientation = opposite;
            } else {
                GkVertex* relatedStart = start ? static_cast<GkVertex*>(ti.GetBrep(start)) : nullptr;
                if (relatedStart == nullptr)
                    return my_fail(1006);
                if (relatedStart == pStart)
                    ;
                else if (relatedStart == pEnd)
                    orientation = opposite;
                else
                    return my_fail(1001);
            }
            GkEdgeuse* sector = nullptr;
            GkFaceuse* coincident = nullptr;
            status = mine->FindRadialSector(use, region, orientation, sector, coincident);
            if (status != 1000) {
                region = nullptr; // the face is placed without a region from here on
                status = mine->FindRadialSector(use, nullptr, orientation, sector, coincident);
                if (status != 1000)
                    return my_fail(status);
            }
            if (sector == nullptr)
                return my_fail(1001);
            sectors.Add(sector);
        }
    }

    // 5. The surface of A.
    GkSurface* sourceSurface = face->GetSurfacePointer();
    GkObject* relatedSurface = sourceSurface ? ti.GetBrep(sourceSurface) : nullptr;
    GkSurface* surface =
        relatedSurface && relatedSurface->IsKindOf(15001) ? static_cast<GkSurface*>(relatedSurface) : nullptr;
    bool copiedSurface = false;
    my_copy_guard<GkSurface, GkFace> surfaceCopyGuard{nullptr, a->GetFaceList()};
    if ((surface == nullptr || !a->GetMakeComposites()) && sourceSurface != nullptr) {
        copiedSurface = true;
        surface = nullptr;
        const auto sharing = [face, sourceSurface](GkFace* other) {
            return other != face && other->GetSurfacePointer() == sourceSurface;
        };
        long status = 1000;
        if (takes && relatedSurface == nullptr && sourceSurface->GetOwner() == static_cast<GkObject*>(face) &&
            !gkmg_AnyListed<GkFace>(b->GetFaceList(), sharing) && my_take_surface(sourceSurface, *m_pContext)) {
            sourceSurface->SetOwner(nullptr);
            take.surface = surface = sourceSurface;
        } else {
            status = sourceSurface->CopyAndAddAnalytics(*a->GetContext(), surface);
            surfaceCopyGuard.copy = surface;
        }
        if (status != 1000)
            return my_fail(status);
        if (surface == nullptr)
            return my_fail(1006);
        ti.Relate(surface, sourceSurface);
    }

    // 6. A face on B's outside placed in A's infinite region is made with no
    // infinite region set.
    GkRegion* const infinite = a->GetInfiniteRegion();
    const bool clearInfinite = region != nullptr && region == infinite &&
                               my_region_of(faceuse) == b->GetInfiniteRegion() &&
                               my_region_of(faceuse->GetOtherFaceuse()) != b->GetInfiniteRegion();
    struct Restore {
        GkBrep* brep;
        GkRegion* region;
        bool active;
        ~Restore()
        {
            if (active)
                brep->SetInfiniteRegion(region);
        }
    } restore{a, infinite, clearInfinite};
    if (clearInfinite)
        a->SetInfiniteRegion(nullptr);

    // 7. The face.
    GkRegion* newRegion = nullptr;
    GkShell* newShell = nullptr;
    GkFace* made = nullptr;
    long status = a->MakeFace(region, counts, sectors, singles, surface, face->GetUVDomain(),
                              faceuse->GetOrientation(), newRegion, newShell, made);
    if (status != 1000 || made == nullptr)
        return my_fail(1001);
    status = ti.Relate(made, face);
    if (status != 1000)
        return my_fail(status);
    if (copiedSurface)
        my_copy_trims(ti, faceuse, uses, made, *surface, takesCurves, !takes);
    face->Notify(GK_NOTIFY_COPY, made, nullptr);
    return 1000;
}

long GkMerge::FixFoundFaceCoincidence(GkFace* face, GkFace* otherFace, GkTA<GkFace*>& faces,
                                      GkTA<GkFace*>& otherFaces, int& restart)
{
    restart = 0;
    faces.ReSet();
    otherFaces.ReSet();
    GkTopologyIntersector& ti = m_sTopologyIntersector;
    if (face == nullptr || otherFace == nullptr)
        return my_fail(1006);
    GkTA<GkEdge*> mine(*m_pContext), theirs(*m_pContext);
    face->GetEdges(mine);
    otherFace->GetEdges(theirs);
    bool paired = mine.GetSize() == theirs.GetSize();
    for (unsigned long i = 0; paired && i < mine.GetSize(); ++i)
        paired = ti.GetOther(mine[i]) != nullptr && ti.GetBrep(theirs[i]) != nullptr;
    if (paired) {
        faces.Add(face);
        otherFaces.Add(otherFace);
        return 1000;
    }
    const auto countEdges = [this](GkBrep* brep) {
        GkTA<GkEdge*> edges(*m_pContext);
        if (brep)
            brep->GetEdges(edges);
        return edges.GetSize();
    };
    const unsigned long beforeA = countEdges(ti.GetPrimaryBrep());
    const unsigned long beforeB = countEdges(ti.GetOtherBrep());
    long status = ti.MergeCoincidentSurfaces(face->GetSurfacePointer(), otherFace->GetSurfacePointer(), faces,
                                             otherFaces);
    if (status != 1000)
        return my_fail(status);
    if (countEdges(ti.GetPrimaryBrep()) != beforeA || countEdges(ti.GetOtherBrep()) != beforeB)
        restart = 1;
    return 1000;
}

long GkMerge::BooleanPostProcess(int all)
{
    GkTopologyIntersector& ti = m_sTopologyIntersector;
    GkBrep* a = ti.GetPrimaryBrep();
    if (a == nullptr)
        return my_fail(1006);
    GkTA<GkEdge*> edges(*m_pContext);
    GkTA<GkVertex*> collected(*m_pContext);
    a->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (!all && ti.GetOther(edges[i]) == nullptr)
            continue;
        int removed = 0;
        GkTA<GkVertex*> freed(*m_pContext);
        long status = a->DeleteEdgeIfTopological(edges[i], removed, freed);
        if (status != 1000)
            return my_fail(status);
        if (removed)
            collected.Append(freed);
    }
    GkTA<GkVertex*> common(*m_pContext), commonOther(*m_pContext);
    ti.GetCommonVertices(common, commonOther);
    for (unsigned long i = 0; i < collected.GetSize(); ++i)
        common.AddUnique(collected[i]);
    for (unsigned long i = 0; i < common.GetSize(); ++i) {
        int removed = 0;
        long status = a->DeleteVertexIfTopological(common[i], removed);
        if (status != 1000)
            return my_fail(status);
    }
    return 1000;
}
