// The polygon merge engine: manifold booleans by face groups, moving faces
// between polygon B-reps, and coplanar cleanup.

#include "GkPolyMerge.h"

#include "GkContext.h"
#include "GkMapPtrToPtr.h"
#include "GkPoly.h"
#include "GkPolySolver.h"
#include "GkTree.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <cstring>

char s_maxpath[2560];

void SetMaxPath(char* path)
{
    if (!path) {
        s_maxpath[0] = '\0';
        return;
    }
    // Cut to fit: the buffer is never written past its end.
    size_t n = std::strlen(path);
    if (n >= sizeof s_maxpath)
        n = sizeof s_maxpath - 1;
    std::memcpy(s_maxpath, path, n);
    s_maxpath[n] = '\0';
}

namespace {

const long kFaceType = 18005;

// Pool sizes of the B-reps that take extracted face groups.
const unsigned long kPoolVertices = 50;
const unsigned long kPoolEdges = 50;
const unsigned long kPoolLoops = 30;
const unsigned long kPoolCompositeFaces = 30;
const unsigned long kPoolFaces = 30;
const unsigned long kPoolShells = 30;
const unsigned long kPoolRegions = 30;

// Below this angle (radians) two faces at an intersection edge touch flat.
const double kFlatAngle = 0.0001;

long my_report(long code, int line)
{
    gkos_ErrorMessage(code, "GkPolyMerge", (unsigned long)line, (char const*)nullptr);
    return code;
}
#define MY_FAIL(code) my_report((code), __LINE__)

template <class T> void my_delete_element(T* element, GkPolyBrep* brep)
{
    T::operator delete(element, brep);
}

// The caches a moved face keeps.
struct my_moved_face : GkPolyFace {
    static void Copy(const GkPolyFace* from, GkPolyFace* to)
    {
        to->*(&my_moved_face::m_sNormal) = from->*(&my_moved_face::m_sNormal);
        to->*(&my_moved_face::m_dMaxDeviation) = from->*(&my_moved_face::m_dMaxDeviation);
        to->SetOriginalFace(from->GetOriginalFace());
    }
};

// A lamina edge of the result from one vertex to another, outside a face.
GkPolyEdge* my_lamina_between(GkPolyVertex* from, GkPolyVertex* to, GkPolyFace* skip)
{
    GkPolyEdge* first = from->GetFirstPolyEdge();
    GkPolyEdge* e = first;
    while (e) {
        if (e->IsLamina() && e->GetPolyFace() && e->GetPolyFace() != skip && e->GetCCWPolyEdge() &&
            e->GetEndVertex() == to)
            return e;
        e = e->GetNextEdgeAtV();
        if (e == first)
            break;
    }
    return nullptr;
}

void my_mark2_poly_vertex(GkPolyVertex* vertex)
{
    if (vertex)
        vertex->Mark2();
}

void my_mark2_poly_edge(GkPolyEdge* edge)
{
    if (!edge)
        return;
    GkPolyEdge* e = edge;
    do {
        e->Mark2();
        e = e->GetRadial();
    } while (e && e != edge);
}

// A hash table of about 1.3 entries per bucket over n keys.
unsigned long my_table_size(unsigned long n)
{
    return (n + n / 3) | 1;
}

// With a shared map, faces queued by earlier groups stay in it: they are
// marked by then, so they are skipped exactly as if the map were fresh.
void my_collect_faces(GkPolyFace* face, GkTA<GkPolyFace*>& group, GkMapPtrToPtr* shared = nullptr)
{
    group.ReSet();
    if (!face || face->IsMarked2())
        return;
    const GkContext& context = *face->GetContext();
    GkMapPtrToPtr local(100, &context);
    GkMapPtrToPtr& queued = shared ? *shared : local;
    GkTA<GkPolyFace*> stack(context);
    GkTA<GkPolyEdge*> edges(context);
    GkTA<GkPolyEdge*> ring(context);
    stack.Add(face);
    queued.SetAt(face, face);
    while (stack.GetSize()) {
        GkPolyFace* f = stack[stack.GetSize() - 1];
        stack.SetSize(stack.GetSize() - 1);
        if (f->IsMarked2())
            continue;
        group.Add(f);
        f->Mark2();
        f->GetPolyEdges(edges);
        for (unsigned long k = 0; k < edges.GetSize(); ++k) {
            GkPolyEdge* e = edges[k];
            if (e->IsMarked2())
                continue;
            my_mark2_poly_edge(e);
            my_mark2_poly_vertex(e->GetStartVertex());
            my_mark2_poly_vertex(e->GetEndVertex());
            e->GetAllRadials(ring);
            for (unsigned long r = 0; r < ring.GetSize(); ++r) {
                GkPolyFace* g = ring[r]->GetPolyFace();
                void* seen = nullptr;
                if (g && !g->IsMarked2() && !queued.Lookup(g, seen)) {
                    stack.Add(g);
                    queued.SetAt(g, g);
                }
            }
        }
    }
}

int my_check_coincident_faces(GkPolyFace* first, GkPolyFace* second)
{
    const GkContext& context = *first->GetContext();
    GkTA<GkPolyEdge*> a(context);
    GkTA<GkPolyEdge*> b(context);
    first->GetPolyEdges(a);
    second->GetPolyEdges(b);
    if (a.GetSize() != b.GetSize() || !a.GetSize())
        return 0;
    double t = first->GetTolerance();
    GkVector3d sa(0, 0, 0), sb(0, 0, 0);
    for (unsigned long k = 0; k < a.GetSize(); ++k) {
        sa = sa + a[k]->GetStartPoint();
        sb = sb + b[k]->GetStartPoint();
        t = a[k]->GetTolerance() > t ? a[k]->GetTolerance() : t;
        t = b[k]->GetTolerance() > t ? b[k]->GetTolerance() : t;
    }
    double const n = (double)a.GetSize();
    if ((sa / n - sb / n).Length() > 1000.0 * 2.0 * t)
        return 0;
    for (unsigned long k = 0; k < b.GetSize(); ++k) {
        double const limit = b[k]->GetTolerance() + first->GetTolerance();
        if (b[k]->GetStartVertex()->GetFaceDeviation(first) > limit ||
            b[k]->GetEndVertex()->GetFaceDeviation(first) > limit)
            return 0;
    }
    for (unsigned long k = 0; k < a.GetSize(); ++k) {
        double const limit = a[k]->GetTolerance() + second->GetTolerance();
        if (a[k]->GetStartVertex()->GetFaceDeviation(second) > limit ||
            a[k]->GetEndVertex()->GetFaceDeviation(second) > limit)
            return 0;
    }
    return 1;
}

// Whether the face at the edge runs into the material of the other operand
// (region set) or lies on one of its faces (coincident set).
long my_radial_sectoring(GkPolyEdge* edge, GkPolyEdge* otherEdge, GkPolyRegion*& region, GkPolyFace*& coincident)
{
    region = nullptr;
    coincident = nullptr;
    GkPolyFace* face = edge->GetPolyFace();
    GkPolyFace* otherFace = otherEdge->GetPolyFace();
    if (!face || !otherFace)
        return MY_FAIL(1006);
    GkVector3d const d = edge->GetEndPoint() - edge->GetStartPoint();
    GkVector3d const n = face->GetNormal(0, 0);
    GkVector3d const b = n * d;
    GkVector3d const p = otherEdge->GetEndPoint() - otherEdge->GetStartPoint();
    GkVector3d const q = otherFace->GetNormal(0, 0);
    GkVector3d const e = q * p;
    double angle1 = 0.0, angle2 = 0.0;
    long status = b.AngleBetween(e, angle1);
    if (status != 1000)
        return MY_FAIL(status);
    GkPolyEdge* r = otherEdge->GetRadial();
    if (!r) {
        if (angle1 < kFlatAngle) {
            if (my_check_coincident_faces(face, otherFace))
                coincident = otherFace;
        } else
            region = otherFace->GetPolyShell() ? otherFace->GetPolyShell()->GetPolyRegion() : nullptr;
        return 1000;
    }
    GkPolyFace* rFace = r->GetPolyFace();
    if (!rFace)
        return MY_FAIL(1006);
    GkVector3d const s = rFace->GetNormal(0, 0);
    GkVector3d const v = s * (-1.0 * p);
    status = b.AngleBetween(v, angle2);
    if (status != 1000)
        return MY_FAIL(status);
    if (angle1 < kFlatAngle) {
        if (my_check_coincident_faces(face, otherFace))
            coincident = otherFace;
    } else if (angle2 < kFlatAngle) {
        if (my_check_coincident_faces(face, rFace))
            coincident = rFace;
    }
    if (!coincident && b.IsInsideSector(e, -1.0 * q, v)) {
        region = otherFace->GetPolyShell() ? otherFace->GetPolyShell()->GetPolyRegion() : nullptr;
        if (!region)
            return MY_FAIL(1006);
    }
    return 1000;
}

int my_test_point_on_edge(GkPolyEdge* edge, const GkVector3d& point)
{
    GkVector3d const S = edge->GetStartPoint();
    GkVector3d const D = edge->GetEndPoint() - S;
    double const dd = D.Dot(D);
    if (dd < 1e-24)
        return (point - S).Length() <= edge->GetTolerance();
    double const s = (point - S).Dot(D) / dd;
    if (s < 0.0 || s > 1.0)
        return 0;
    return (S + s * D - point).Length() <= edge->GetTolerance();
}

// The nearest face of the target that the ray meets, by plane crossing and
// point-in-polygon per face.
long my_first_hit(GkPolyBrep* target, const GkVector3d& origin, const GkVector3d& direction, double& t,
                  GkPolyFace*& hit)
{
    hit = nullptr;
    t = 1e20;
    GkTA<GkPolyFace*> faces(*target->GetContext());
    target->GetPolyFaces(faces);
    for (unsigned long k = 0; k < faces.GetSize(); ++k) {
        GkPolyFace* f = faces[k];
        GkPolyEdge* first = f->GetOuterLoop() ? f->GetOuterLoop()->GetFirstPolyEdge() : nullptr;
        if (!first)
            continue;
        GkVector3d const n = f->GetNormal(0, 0);
        double const dn = direction.Dot(n);
        if (std::fabs(dn) < 1e-14)
            continue;
        double const s = (first->GetStartPoint() - origin).Dot(n) / dn;
        if (s <= 0.0 || s >= t)
            continue;
        int inside = 0;
        if (f->PointInPolygon(origin + s * direction, inside, 1) != 1000 || !inside)
            continue;
        t = s;
        hit = f;
    }
    return 1000;
}

long my_fire_ray(GkPolyBrep* target, GkVector3d& origin, GkVector3d& direction, GkPolyFace*& face)
{
    face = nullptr;
    GkVector3d const tilt(0.0123, 0.0134, 0.0132);
    GkTA<GkPolyEdge*> edges(*target->GetContext());
    for (int attempt = 0; attempt < 2; ++attempt) {
        GkVector3d fired = direction + (double)attempt * tilt;
        long status = fired.Unitize();
        if (status != 1000)
            return MY_FAIL(status);
        double t = 0.0;
        GkPolyFace* h = nullptr;
        status = my_first_hit(target, origin, fired, t, h);
        if (status != 1000)
            return MY_FAIL(status);
        if (!h)
            return 1000;
        GkVector3d const point = origin + t * fired;
        h->GetPolyEdges(edges);
        int onEdge = 0;
        for (unsigned long k = 0; k < edges.GetSize() && !onEdge; ++k)
            onEdge = my_test_point_on_edge(edges[k], point);
        if (onEdge)
            continue;
        face = h;
        return 1000;
    }
    return 1000;
}

// Sends the end of an edit on every way out once the start was sent, so no
// cache built mid-edit survives.
class my_edit_guard {
public:
    my_edit_guard(GkPolyBrep* brep, GkPolyBrep* other) : m_pBrep(brep), m_pOther(other)
    {
        if (m_pBrep)
            m_pBrep->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        if (m_pOther && m_pOther != m_pBrep)
            m_pOther->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    }
    ~my_edit_guard()
    {
        if (m_pOther && m_pOther != m_pBrep)
            m_pOther->Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
        if (m_pBrep)
            m_pBrep->Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    }
    // The other is about to be deleted: it hears the end now.
    void ReleaseOther()
    {
        if (m_pOther && m_pOther != m_pBrep)
            m_pOther->Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
        m_pOther = nullptr;
    }

private:
    GkPolyBrep* m_pBrep;
    GkPolyBrep* m_pOther;
};

int my_in(const GkTA<GkPolyFace*>& list, GkPolyFace* f)
{
    for (unsigned long k = 0; k < list.GetSize(); ++k)
        if (list.GetAt(k) == f)
            return 1;
    return 0;
}

} // namespace

// ---- the object -------------------------------------------------------------------

GkPolyMerge::GkPolyMerge(const GkContext& context)
    : m_bRemoveCoPlanarEdges(1), m_bRemoveOnlyInvisibleEdges(0), m_bImprinting(0), m_bCookieCutter(0),
      m_sIntersector(context, nullptr, nullptr, 1e-24, 0.5235987755982988), m_sExtractedBrepFaces(context),
      m_sExtractedOtherFaces(context)
{
}

GkPolyMerge::GkPolyMerge(const GkContext& context, GkPolyBrep* brep, GkPolyBrep* other, double tolerance,
                         double angle)
    : m_bRemoveCoPlanarEdges(1), m_bRemoveOnlyInvisibleEdges(0), m_bImprinting(0), m_bCookieCutter(0),
      m_sIntersector(context, brep, other, tolerance, angle), m_sExtractedBrepFaces(context),
      m_sExtractedOtherFaces(context)
{
    GK_ASSERT(brep);
    GK_ASSERT(other);
}

GkPolyMerge::~GkPolyMerge() {}

void GkPolyMerge::GetExtractedBrepFaces(GkTA<GkPolyBrep*>& list)
{
    list.ReSet();
    list.Append(m_sExtractedBrepFaces);
}

void GkPolyMerge::GetExtractedOtherFaces(GkTA<GkPolyBrep*>& list)
{
    list.ReSet();
    list.Append(m_sExtractedOtherFaces);
}

void GkPolyMerge::SetTrimmingPlane(const GkVector3d& point, const GkVector3d& normal)
{
    m_sIntersector.SetTrimmingPlaneFields(point, normal);
}

namespace {

void my_get_adjacent_faces(GkPolyFace* face, GkTA<GkPolyFace*>& faces)
{
    GkTA<GkPolyEdge*> edges(*face->GetContext());
    face->GetPolyEdges(edges);
    for (unsigned long k = 0; k < edges.GetSize(); ++k) {
        GkPolyEdge* r = edges[k]->GetRadial();
        if (r && r->GetPolyFace())
            faces.Add(r->GetPolyFace());
    }
}

// Faces deleted while the tree below files them are parked, not destroyed;
// the parking ends (and the parked faces go) on every way out.
class my_deferred_faces {
public:
    my_deferred_faces(GkPolyBrep* brep, const GkContext& context) : m_pBrep(brep), m_sFaces(context)
    {
        m_pBrep->SetDeletedFaces(&m_sFaces);
    }
    ~my_deferred_faces() { End(); }
    void End()
    {
        if (!m_pBrep)
            return;
        m_pBrep->SetDeletedFaces(nullptr);
        for (unsigned long k = 0; k < m_sFaces.GetSize(); ++k)
            if (m_sFaces[k])
                my_delete_element(m_sFaces[k], m_pBrep);
        m_sFaces.ReSet();
        m_pBrep = nullptr;
    }

private:
    GkPolyBrep* m_pBrep;
    GkTA<GkPolyFace*> m_sFaces;
};

} // namespace

long GkPolyMerge::FixSelfIntersection()
{
    GkPolyBrep* brep = m_sIntersector.GetPolyBrep();
    if (!brep || !brep->GetContext())
        return MY_FAIL(1006);
    const GkContext& context = m_sIntersector.GetContext();
    my_edit_guard guard(brep, nullptr);
    GkExtent3d box;
    long status = brep->CalculateBoundingBox(box);
    if (status != 1000)
        return MY_FAIL(status);

    GkTA<GkPolyFace*> faces(context);
    brep->GetPolyFaces(faces);
    unsigned long const blockSize = faces.GetSize() > 1009 ? faces.GetSize() / 10 : 100;
    GkTree* tree = new (context) GkTree(box, blockSize, blockSize / 10);
    if (!tree)
        return MY_FAIL(1006);
    struct my_tree_owner {
        GkTree* tree;
        ~my_tree_owner() { delete tree; }
    } owner{tree};
    my_deferred_faces deferred(brep, context);

    GkTA<GkPolyEdge*> lamina(context);
    brep->GetUnMarked2LaminaEdges(lamina);
    brep->GetVertexList()->NewMark2();
    for (unsigned long k = 0; k < lamina.GetSize(); ++k)
        if (GkPolyFace* f = lamina[k]->GetPolyFace())
            f->Mark2();
    for (unsigned long k = 0; k < faces.GetSize(); ++k) {
        if (faces[k]->IsMarked2())
            continue;
        GkExtent3d b;
        status = faces[k]->CalculateBoundingBox(b);
        if (status != 1000)
            return MY_FAIL(status);
        status = tree->AddToSpatialTree(b, faces[k], 2);
        if (status != 1000)
            return MY_FAIL(status);
    }

    // Nothing carries the context's mark yet; a face that does takes no part.
    context.NewMark();
    GkTA<GkObjectList*> entries(context);
    GkTA<GkObjectList*> near(context);
    GkTA<GkPolyFace*> exclude(context);
    tree->GetObjectList(entries);
    for (unsigned long k = 0; k < entries.GetSize(); ++k) {
        GkPolyFace* f = static_cast<GkPolyFace*>(entries[k]->m_pObject);
        // A parked face has lost its loops: nothing of it is left to cut.
        if (!f || !f->GetOuterLoop())
            continue;
        exclude.ReSet();
        my_get_adjacent_faces(f, exclude);
        exclude.Add(f);
        GkExtent3d const fBox = entries[k]->m_sBox;
        tree->GetObjectListInBox(fBox, near);
        for (unsigned long j = 0; j < near.GetSize(); ++j) {
            GkObject* object = near[j]->m_pObject;
            if (!object || object->GetType() != kFaceType)
                continue;
            GkPolyFace* g = static_cast<GkPolyFace*>(object);
            if (g->IsMarked() || !g->GetOuterLoop() || my_in(exclude, g))
                continue;
            if (near[j]->m_sBox.AreDisjoint(fBox))
                continue;
            GkExtent3d overlap;
            near[j]->m_sBox.Intersect(fBox, overlap);
            if (m_sIntersector.IIRFaces(g, f, &overlap) != 1000) {
                MY_FAIL(1001);
                break;
            }
        }
    }
    deferred.End();

    GkTA<GkPolyEdge*> common(context);
    GkTA<GkPolyEdge*> partners(context);
    m_sIntersector.GetCommonEdges(common, partners);
    brep->GetVertexList()->NewMark2();
    for (unsigned long k = 0; k < common.GetSize(); ++k) {
        my_mark2_poly_edge(common[k]);
        my_mark2_poly_edge(partners[k]);
    }
    brep->GetPolyFaces(faces);
    double const span = box.GetSize().GetMaxDimension();
    GkTA<GkPolyEdge*> ring(context);
    GkTA<GkPolyFace*> group(context);
    for (unsigned long k = 0; k < common.GetSize(); ++k) {
        if (!common[k]->IsMarked2())
            continue;
        common[k]->GetAllRadials(ring);
        for (unsigned long r = 0; r < ring.GetSize(); ++r) {
            GkPolyFace* start = ring[r]->GetPolyFace();
            if (!start)
                continue;
            my_collect_faces(start, group);
            if (!group.GetSize())
                continue;
            GkExtent3d groupBox;
            for (unsigned long g = 0; g < group.GetSize(); ++g) {
                GkExtent3d b;
                status = group[g]->CalculateBoundingBox(b);
                if (status != 1000)
                    return MY_FAIL(status);
                groupBox.Union(b, groupBox);
            }
            if (groupBox.GetSize().GetMaxDimension() <= 0.8 * span)
                continue;
            // The skin: everything else goes.
            brep->GetVertexList()->NewMark2();
            for (unsigned long g = 0; g < group.GetSize(); ++g)
                group[g]->Mark2();
            for (unsigned long g = 0; g < faces.GetSize(); ++g)
                if (!faces[g]->IsMarked2())
                    brep->DeletePolyFace(faces[g]);
            unsigned long joined = 0, left = 0;
            status = brep->Sew(brep->GetTolerance() / 10.0, 0, 0, 1, joined, left, 0, 0, nullptr);
            if (status != 1000)
                return MY_FAIL(status);
            // The deletions and the sew may have removed boundary edges of
            // the first list: only those still lamina in the model are
            // marked, and a removed one is compared, never followed.
            brep->GetVertexList()->NewMark2();
            GkTA<GkPolyEdge*> now(context);
            brep->GetLaminaEdges(now);
            GkMapPtrToPtr live(100, &context);
            for (unsigned long g = 0; g < now.GetSize(); ++g)
                live.SetAt(now[g], now[g]);
            for (unsigned long g = 0; g < lamina.GetSize(); ++g) {
                void* seen = nullptr;
                if (live.Lookup(lamina[g], seen))
                    my_mark2_poly_edge(lamina[g]);
            }
            brep->CleanSolidMesh();
            return 1000;
        }
    }
    return 1000;
}

// Drops every relation of an element of the other that is going away, so
// that no map keeps a pointer that a later allocation could reuse.
void GkPolyMerge::my_Forget(GkObject* otherElement)
{
    GkObject* brepElement = m_sIntersector.GetBrep(otherElement);
    if (brepElement && m_sIntersector.GetOther(brepElement) == otherElement)
        m_sIntersector.RemoveRelationship(static_cast<GkTopology*>(brepElement), nullptr);
    m_sIntersector.RemoveRelationship(nullptr, static_cast<GkTopology*>(otherElement));
}

// ---- moving a face ----------------------------------------------------------------

long GkPolyMerge::MakeFace(GkPolyFace* face, int reverse, const GkTA<GkPolyFace*>*)
{
    GkPolyBrep* brep = m_sIntersector.GetPolyBrep();
    GkPolyBrep* other = m_sIntersector.GetOtherPolyBrep();
    if (!face || !brep || !other || face->GetPolyBrep() != other || brep == other)
        return MY_FAIL(1001);
    const GkContext& context = m_sIntersector.GetContext();
    GkTA<GkPolyLoop*> loops(context);
    GkTA<GkPolyEdge*> edges(context);
    GkTA<GkPolyEdge*> all(context);
    face->GetPolyEdges(all);

    // The target shell: that of the first edge with a related brep edge.
    GkPolyShell* shell = nullptr;
    for (unsigned long k = 0; k < all.GetSize(); ++k) {
        GkPolyEdge* e = all[k];
        GkPolyEdge* r = e->GetRadial();
        GkObject* p = m_sIntersector.GetBrep(e);
        if (!p && r)
            p = m_sIntersector.GetBrep(r);
        if (p && static_cast<GkPolyEdge*>(p)->GetPolyFace()) {
            shell = static_cast<GkPolyEdge*>(p)->GetPolyFace()->GetPolyShell();
            break;
        }
    }

    if (reverse) {
        long status = face->ReverseOrientation();
        if (status != 1000)
            return MY_FAIL(status);
        face->GetPolyEdges(all);
    }

    // Brep vertices, one per vertex of the other: the related one, else a new one.
    face->GetPolyLoops(loops);
    GkTA<GkPolyVertex*> corners(context);
    GkTA<GkPolyVertex*> moved(context);
    double const near = brep->GetTolerance() / 1000.0;
    for (unsigned long k = 0; k < all.GetSize(); ++k) {
        GkPolyVertex* v = all[k]->GetStartVertex();
        GkPolyVertex* w = static_cast<GkPolyVertex*>(m_sIntersector.GetBrep(v));
        if (!w) {
            w = new (brep) GkPolyVertex(v->GetPoint(), v->GetTolerance());
            if (!w)
                return MY_FAIL(1006);
            w->SetLongValue(v->GetLongValue());
            brep->AddVertex(w);
            m_sIntersector.Relate(w, v);
        } else if ((w->GetPoint() - v->GetPoint()).Length() > near)
            moved.Add(w);
        corners.Add(w);
    }
    if (!shell) {
        // A neighbour moved before without a relation: glue to its lamina edge.
        for (unsigned long k = 0; k < all.GetSize() && !shell; ++k) {
            GkPolyVertex* a = corners[k];
            GkPolyEdge* next = all[k]->GetCCWPolyEdge();
            unsigned long j = 0;
            while (j < all.GetSize() && all[j] != next)
                ++j;
            if (j == all.GetSize())
                continue;
            if (GkPolyEdge* partner = my_lamina_between(corners[j], a, nullptr))
                shell = partner->GetPolyFace()->GetPolyShell();
        }
    }
    GkPolyFace* made = new (brep) GkPolyFace(face->GetTolerance(), brep, nullptr, shell);
    if (!made)
        return MY_FAIL(1006);
    my_moved_face::Copy(face, made);
    face->Notify(GK_NOTIFY_COPY, made, nullptr);
    GkTA<GkPolyEdge*> copies(context);
    unsigned long index = 0;
    for (unsigned long l = 0; l < loops.GetSize(); ++l) {
        GkPolyLoop* loop = new (brep) GkPolyLoop(made);
        if (!loop)
            return MY_FAIL(1006);
        loop->SetOrientation(loops[l]->GetOrientation());
        loop->SetClosed(loops[l]->GetClosed());
        loops[l]->GetPolyEdges(edges);
        for (unsigned long e = 0; e < edges.GetSize(); ++e, ++index) {
            GkPolyEdge* edge = new (brep) GkPolyEdge(edges[e]->GetTolerance());
            if (!edge)
                return MY_FAIL(1006);
            edge->SetLongValue(edges[e]->GetLongValue());
            edge->SetVisible(edges[e]->GetVisible());
            corners[index]->AddPolyEdge(edge);
            loop->PostInsert(edge);
            copies.Add(edge);
        }
    }
    for (unsigned long k = 0; k < moved.GetSize(); ++k) {
        long status = moved[k]->UpdateMovedVertex(0, 0);
        if (status != 1000)
            return MY_FAIL(status);
    }

    // Stitching: each copy is glued to its related brep edge, or hands its
    // relation on so that the neighbour across it finds it when it moves.
    GkTA<GkPolyEdge*> collapsed(context);
    GkTA<GkPolyVertex*> merged(context);
    for (unsigned long k = 0; k < copies.GetSize(); ++k) {
        GkPolyEdge* source = all[k];
        GkPolyEdge* copy = copies[k];
        GkPolyEdge* r = source->GetRadial();
        GkPolyEdge* p = static_cast<GkPolyEdge*>(m_sIntersector.GetBrep(source));
        if (p && r) {
            m_sIntersector.RemoveRelationship(p, source);
            m_sIntersector.Relate(p, r);
        } else if (!p && r)
            p = static_cast<GkPolyEdge*>(m_sIntersector.GetBrep(r));
        if (!p && copy->IsLamina()) {
            GkPolyVertex* a = copy->GetStartVertex();
            GkPolyVertex* b = copy->GetEndVertex();
            p = my_lamina_between(b, a, made);
        }
        if (p && p->GetPolyFace() && p != copy) {
            GkOrTy orientation = 2;
            double distance = 0.0;
            if (!p->IsCoincidentWith(copy->GetTolerance() + p->GetTolerance(), copy, orientation, &distance)) {
                MY_FAIL(1001);
                orientation = 2;
            }
            merged.ReSet();
            long status = brep->GlueEdges(p, copy, orientation, collapsed, &merged);
            if (status != 1000)
                return MY_FAIL(status);
            for (unsigned long m = 0; m < merged.GetSize(); ++m)
                if (GkObject* o = m_sIntersector.GetOther(merged[m]))
                    m_sIntersector.RemoveRelationship(merged[m], static_cast<GkTopology*>(o));
            // The gluing may have joined the shells already; read them afresh.
            GkPolyShell* pShell = p->GetPolyFace() ? p->GetPolyFace()->GetPolyShell() : nullptr;
            GkPolyShell* mShell = made->GetPolyShell();
            if (pShell && mShell && pShell != mShell) {
                GkPolyShell* keep = pShell->GetSize() > mShell->GetSize() ? pShell : mShell;
                GkPolyShell* gone = keep == pShell ? mShell : pShell;
                status = brep->MergeShells(keep, gone);
                if (status != 1000)
                    return MY_FAIL(status);
            }
        } else if (r)
            m_sIntersector.Relate(copy, r);
    }

    // The face leaves the other; its elements lose their relations first.
    my_Forget(face);
    for (unsigned long k = 0; k < all.GetSize(); ++k) {
        my_Forget(all[k]);
        GkPolyVertex* v = all[k]->GetStartVertex();
        int lonely = 1;
        GkPolyEdge* first = v->GetFirstPolyEdge();
        GkPolyEdge* e = first;
        while (e && lonely) {
            if (e->GetPolyFace() != face)
                lonely = 0;
            e = e->GetNextEdgeAtV();
            if (e == first)
                break;
        }
        if (lonely)
            my_Forget(v);
    }
    GkPolyShell* old = face->GetPolyShell();
    long status = other->DeletePolyFace(face);
    if (status != 1000)
        return MY_FAIL(status);
    if (old && !old->GetSize()) {
        GkPolyRegion* region = old->GetPolyRegion();
        my_delete_element(old, other);
        if (region && !region->GetSize())
            my_delete_element(region, other);
    }
    return 1000;
}

// ---- the boolean ------------------------------------------------------------------

namespace {

// Which groups stay: brep groups inside the other, other groups inside the brep.
int my_keep_brep_group(GkPolyBooleanOperationType op, int inside)
{
    return op == 1 ? inside : (op == 0 || op == 2) ? !inside : 1;
}

int my_keep_other_group(GkPolyBooleanOperationType op, int inside)
{
    return op == 0 ? !inside : (op == 1 || op == 2) ? inside : 1;
}

// A coincident pair: whether the brep's face stays (the other's never moves).
int my_keep_coincident(GkPolyBooleanOperationType op, int same)
{
    if (op == 0 || op == 1)
        return same;
    if (op == 2)
        return !same;
    return 1;
}

GkPolyBrep* my_new_group_brep(GkPolyBrep* brep)
{
    return new (*brep->GetContext()) GkPolyBrep(brep->GetTolerance(), kPoolVertices, kPoolEdges, kPoolLoops,
                                                kPoolCompositeFaces, kPoolFaces, kPoolShells, kPoolRegions);
}

} // namespace

long GkPolyMerge::ManifoldBoolean(GkPolyBooleanOperationType op, GkPolyBrep*& result)
{
    GkPolyBrep* brep = m_sIntersector.GetPolyBrep();
    GkPolyBrep* other = m_sIntersector.GetOtherPolyBrep();
    if (!brep || !other || brep == other || !brep->GetContext())
        return MY_FAIL(1001);
    const GkContext& context = m_sIntersector.GetContext();
    my_edit_guard guard(brep, other);

    long status = m_sIntersector.IntersectInsertRelate();
    if (status != 1000)
        return MY_FAIL(status);
    if (m_bImprinting) {
        guard.ReleaseOther();
        delete other;
        result = brep;
        return 1000;
    }

    GkTA<GkPolyEdge*> brepEdges(context);
    GkTA<GkPolyEdge*> otherEdges(context);
    GkTA<GkPolyVertex*> brepVertices(context);
    GkTA<GkPolyVertex*> otherVertices(context);
    GkTA<GkPolyVertex*> gaps(context);
    GkTA<GkPolyEdge*> around(context);
    m_sIntersector.GetCommonEdges(brepEdges, otherEdges);
    m_sIntersector.GetCommonVertices(brepVertices, otherVertices);
    brep->GetVertexList()->NewMark2();
    other->GetVertexList()->NewMark2();

    for (unsigned long k = 0; k < brepVertices.GetSize(); ++k) {
        brepVertices[k]->GetPolyEdges(around);
        unsigned long related = 0;
        for (unsigned long j = 0; j < around.GetSize(); ++j)
            if (m_sIntersector.GetOther(around[j]))
                ++related;
        if (related == 1) {
            gaps.Add(brepVertices[k]);
            my_mark2_poly_vertex(brepVertices[k]);
            my_mark2_poly_vertex(otherVertices[k]);
        }
    }
    if (gaps.GetSize()) {
        int fixed = 0;
        status = m_sIntersector.FixGaps(gaps, fixed);
        if (status != 1000)
            return MY_FAIL(status);
        if (fixed) {
            m_sIntersector.GetCommonEdges(brepEdges, otherEdges);
            m_sIntersector.GetCommonVertices(brepVertices, otherVertices);
            brep->GetVertexList()->NewMark2();
            other->GetVertexList()->NewMark2();
        }
    }
    for (unsigned long k = 0; k < brepEdges.GetSize(); ++k) {
        my_mark2_poly_edge(brepEdges[k]);
        my_mark2_poly_edge(otherEdges[k]);
    }

    GkTA<GkPolyFace*> faces(context);
    unsigned long total = 0;
    brep->GetPolyFaces(faces);
    total += faces.GetSize();
    other->GetPolyFaces(faces);
    total += faces.GetSize();
    GkMapPtrToPtr queued(1000, &context);
    queued.InitHashTable(my_table_size(total), 1);
    GkTA<GkPolyFace*> keepBrep(context);
    GkTA<GkPolyFace*> deleteBrep(context);
    GkTA<GkPolyFace*> keepOther(context);
    GkTA<GkPolyFace*> deleteOther(context);
    GkTA<GkPolyFace*> group(context);
    GkTA<GkPolyEdge*> ring(context);
    // Groups to extract, each closed by a null; moved once classification is
    // done, since moving deletes faces whose edges later pairs still name.
    GkTA<GkPolyFace*> extractBrep(context);
    GkTA<GkPolyFace*> extractOther(context);
    auto place = [&](int side, int inside) {
        GkTA<GkPolyFace*>& keep = side ? keepOther : keepBrep;
        GkTA<GkPolyFace*>& drop = side ? deleteOther : deleteBrep;
        if (op == 5) {
            (side ? extractOther : extractBrep).Append(group);
            (side ? extractOther : extractBrep).Add(nullptr);
            return;
        }
        if (op > 5)
            return;
        int const kept = side ? my_keep_other_group(op, inside) : my_keep_brep_group(op, inside);
        (kept ? keep : drop).Append(group);
    };
    auto pair = [&](GkPolyFace* f, GkPolyFace* g) -> long {
        long s = m_sIntersector.Relate(f, g);
        if (s != 1000)
            return MY_FAIL(s);
        f->Mark2();
        g->Mark2();
        if (op > 4)
            return 1000;
        int const same = f->GetNormal(0, 0).Dot(g->GetNormal(0, 0)) >= 0.0;
        (my_keep_coincident(op, same) ? keepBrep : deleteBrep).Add(f);
        deleteOther.Add(g);
        return 1000;
    };
    for (unsigned long k = 0; k < brepEdges.GetSize(); ++k) {
        for (int side = 0; side < 2; ++side) {
            GkPolyEdge* mine = side ? otherEdges[k] : brepEdges[k];
            GkPolyEdge* theirs = side ? brepEdges[k] : otherEdges[k];
            mine->GetAllRadials(ring);
            for (unsigned long j = 0; j < ring.GetSize(); ++j) {
                GkPolyFace* f = ring[j]->GetPolyFace();
                if (!f || f->IsMarked2())
                    continue;
                GkPolyRegion* region = nullptr;
                GkPolyFace* coincident = nullptr;
                status = my_radial_sectoring(ring[j], theirs, region, coincident);
                if (status != 1000)
                    return MY_FAIL(status);
                if (!coincident) {
                    my_collect_faces(f, group, &queued);
                    place(side, region != nullptr);
                } else if (!coincident->IsMarked2()) {
                    if (op == 5) {
                        f->Mark2();
                        (side ? extractOther : extractBrep).Add(f);
                        (side ? extractOther : extractBrep).Add(nullptr);
                    } else {
                        status = side ? pair(coincident, f) : pair(f, coincident);
                        if (status != 1000)
                            return status;
                    }
                }
            }
        }
    }

    // Faces that no intersection edge reached: one ray per group.
    for (int side = 0; side < 2; ++side) {
        GkPolyBrep* mine = side ? other : brep;
        GkPolyBrep* target = side ? brep : other;
        mine->GetPolyFaces(faces);
        for (unsigned long k = 0; k < faces.GetSize(); ++k) {
            GkPolyFace* f = faces[k];
            if (f->IsMarked2())
                continue;
            if (op == 3 || op == 4) {
                f->Mark2();
                (side ? keepOther : keepBrep).Add(f);
                continue;
            }
            int inside = 0;
            if (op != 5) {
                GkPolyEdge* first = f->GetOuterLoop() ? f->GetOuterLoop()->GetFirstPolyEdge() : nullptr;
                if (!first)
                    return MY_FAIL(1006);
                GkVector3d origin;
                status = first->EvaluatePoint(0.45678, origin);
                if (status != 1000)
                    return MY_FAIL(status);
                GkVector3d direction(1.0, 1.0, 0.1);
                GkPolyFace* hit = nullptr;
                status = my_fire_ray(target, origin, direction, hit);
                if (status != 1000)
                    return MY_FAIL(status);
                direction.Unitize();
                inside = hit && hit->GetNormal(0, 0).Dot(direction) > 0.0;
            }
            my_collect_faces(f, group, &queued);
            place(side, inside);
        }
    }

    if (op == 5) {
        for (int side = 0; side < 2; ++side) {
            GkTA<GkPolyFace*>& list = side ? extractOther : extractBrep;
            GkPolyBrep* source = side ? other : brep;
            group.ReSet();
            for (unsigned long k = 0; k < list.GetSize(); ++k) {
                if (list[k]) {
                    group.Add(list[k]);
                    continue;
                }
                GkPolyBrep* piece = my_new_group_brep(brep);
                if (!piece)
                    return MY_FAIL(1006);
                (side ? m_sExtractedOtherFaces : m_sExtractedBrepFaces).Add(piece);
                status = source->MoveFaces(group, piece);
                if (status != 1000)
                    return MY_FAIL(status);
                group.ReSet();
            }
        }
    } else if (!m_bCookieCutter) {
        for (unsigned long k = 0; k < keepOther.GetSize(); ++k) {
            status = MakeFace(keepOther[k], op == 2 ? 1 : 0);
            if (status != 1000)
                return MY_FAIL(status);
        }
    }
    status = m_sIntersector.DeleteFaces(deleteBrep);
    if (status != 1000)
        return MY_FAIL(status);

    if (op != 5) {
        // A fresh mark: the shared map of queued faces starts afresh too.
        brep->GetVertexList()->NewMark2();
        brep->GetPolyFaces(faces);
        GkMapPtrToPtr pieces(1000, &context);
        pieces.InitHashTable(my_table_size(faces.GetSize()), 1);
        GkTA<GkPolyRegion*> regions(context);
        GkTA<GkPolyShell*> shells(context);
        brep->GetPolyRegions(regions);
        for (unsigned long i = 0; i < regions.GetSize(); ++i) {
            regions[i]->GetPolyShells(shells);
            for (unsigned long s = 0; s < shells.GetSize(); ++s) {
                shells[s]->GetPolyFaces(faces);
                int first = 1;
                for (unsigned long k = 0; k < faces.GetSize(); ++k) {
                    if (faces[k]->IsMarked2())
                        continue;
                    my_collect_faces(faces[k], group, &pieces);
                    if (first) {
                        first = 0;
                        continue;
                    }
                    GkPolyRegion* region = regions[i];
                    if (s == 0) {
                        region = new (brep) GkPolyRegion(brep);
                        if (!region)
                            return MY_FAIL(1006);
                    }
                    GkPolyShell* piece = new (brep) GkPolyShell(region);
                    if (!piece)
                        return MY_FAIL(1006);
                    for (unsigned long g = 0; g < group.GetSize(); ++g) {
                        shells[s]->Remove(group[g]);
                        piece->PostInsert(group[g]);
                    }
                }
            }
        }
    }

    guard.ReleaseOther();
    if (op != 4)
        delete other;
    if (m_bRemoveCoPlanarEdges) {
        status = RemoveCoPlanarEdges();
        if (status != 1000)
            return MY_FAIL(status);
    }
    GkTA<GkCPolyFace*> composites(context);
    brep->GetCPolyFaces(composites);
    for (unsigned long k = 0; k < composites.GetSize(); ++k) {
        if (brep->GetCPolyFaceList())
            brep->GetCPolyFaceList()->Remove(composites[k]);
        my_delete_element(composites[k], brep);
    }
    result = brep;
    return 1000;
}

// ---- coplanar cleanup -------------------------------------------------------------

long GkPolyMerge::my_CoplanarPass(GkPolyBrep* brep, int cleanup)
{
    if (!brep)
        return MY_FAIL(1006);
    const GkContext& context = m_sIntersector.GetContext();
    GkTA<GkPolyEdge*> edges(context);
    brep->GetPolyEdges(edges);
    for (unsigned long k = 0; k < edges.GetSize(); ++k)
        edges[k]->SetLongValue((long)k);
    // An edge's entry is found from the edge through a pointer map (the
    // edge itself may be deleted by then, so it is never read); a cleared
    // entry is never touched again, so no deleted edge is used.
    GkMapPtrToPtr index(1000, &context);
    index.InitHashTable(my_table_size(edges.GetSize()), 1);
    for (unsigned long k = 0; k < edges.GetSize(); ++k)
        index.SetAt(edges[k], (void*)(uintptr_t)(k + 1));
    auto clear = [&](GkPolyEdge* e) {
        void* slot = nullptr;
        if (!e || !index.Lookup(e, slot) || !slot)
            return;
        unsigned long const j = (unsigned long)(uintptr_t)slot - 1;
        if (j < edges.GetSize() && edges[j] == e)
            edges[j] = nullptr;
    };
    GkTA<GkPolyEdge*> removed(context);
    for (unsigned long k = 0; k < edges.GetSize(); ++k) {
        GkPolyEdge* e = edges[k];
        if (!e)
            continue;
        if (cleanup && m_bRemoveOnlyInvisibleEdges && e->GetVisible())
            continue;
        int squeezedAny = 0;
        GkPolyEdge* candidates[2] = {e, e->GetRadial()};
        for (GkPolyEdge* c : candidates) {
            if (!c || squeezedAny)
                continue;
            GkPolyEdge* n = c->GetCCWPolyEdge();
            if (!n || n->GetCCWPolyEdge() != c)
                continue;
            int squeezed = 0;
            GkPolyEdge *e1 = nullptr, *e2 = nullptr, *r1 = nullptr, *r2 = nullptr;
            GkPolyEdge* own[2] = {c, n};
            long status = brep->SqueezeFaceIfDegenerate(c->GetPolyFace(), brep->GetTolerance(), squeezed, e1,
                                                        e2, r1, r2);
            if (status != 1000) {
                // The squeeze may have deleted the face and its edges.
                MY_FAIL(status);
                clear(own[0]);
                clear(own[1]);
                squeezedAny = 1;
                continue;
            }
            if (squeezed) {
                clear(own[0]);
                clear(own[1]);
                squeezedAny = 1;
            }
        }
        if (squeezedAny)
            continue;
        edges[k] = nullptr;
        GkPolyEdge* r = e->GetRadial();
        clear(r);
        if (!cleanup && !e->GetPolyFace())
            return MY_FAIL(1001);
        // Merging two faces deletes edges: those come out of the list.
        removed.ReSet();
        brep->RemoveEdgeBetweenCoplanarFaces(e, removed);
        for (unsigned long j = 0; j < removed.GetSize(); ++j)
            clear(removed[j]);
    }
    return 1000;
}

long GkPolyMerge::CleanupCoPlanarFaces()
{
    long status = my_CoplanarPass(m_sIntersector.GetPolyBrep(), 1);
    if (status == 1000)
        status = my_CoplanarPass(m_sIntersector.GetOtherPolyBrep(), 1);
    return status;
}

long GkPolyMerge::RemoveCoPlanarEdges()
{
    return my_CoplanarPass(m_sIntersector.GetPolyBrep(), 0);
}

// ---- vertex snapping --------------------------------------------------------------

namespace {

// Every edge on exactly two faces that run against each other: the check of
// a closed manifold solid that the snapping ends with.
int my_closed_manifold(GkPolyBrep* brep)
{
    GkTA<GkPolyEdge*> edges(*brep->GetContext());
    brep->GetPolyEdges(edges);
    if (!edges.GetSize())
        return 0;
    for (unsigned long k = 0; k < edges.GetSize(); ++k) {
        GkPolyEdge* e = edges[k];
        GkPolyEdge* r = e->GetRadial();
        if (!r || r->GetRadial() != e || r->GetStartVertex() != e->GetEndVertex())
            return 0;
    }
    return 1;
}

// The nearest element of one tree to the point: distance and nearest point,
// or found 0.
long my_nearest(GkTree& tree, GkPLSPoint& local, GkPolySolver& solver, GkSolutionArray& answers,
                const GkVector3d& point, int& found, double& distance, GkVector3d& nearest)
{
    found = 0;
    GkTreeNode node;
    GkObjectList entry;
    GkTree single(point, 0.0, &node, &entry);
    local.SetPoint(point);
    int status = solver.SolveTrees(single, tree, local);
    if (status != 1000)
        return status;
    if (!answers.GetSize())
        return 1000;
    GkSolution const s = answers.GetAt(0);
    found = 1;
    distance = s.m_sStart.m_dValue;
    nearest = GkVector3d(s.m_sStart.m_dParameters[3], s.m_sStart.m_dParameters[4], s.m_sStart.m_dParameters[5]);
    return 1000;
}

} // namespace

long GkPolyMerge::DoVertexSnappingBeforeBoolean(double t)
{
    GkPolyBrep* brep = m_sIntersector.GetPolyBrep();
    GkPolyBrep* other = m_sIntersector.GetOtherPolyBrep();
    if (!brep || !other)
        return MY_FAIL(1006);
    const GkContext& context = m_sIntersector.GetContext();
    GkExtent3d box;
    long status = brep->CalculateBoundingBox(box);
    if (status != 1000)
        return MY_FAIL(status);
    GkTA<GkPolyVertex*> list(context);
    other->GetPolyVertices(list);

    // Moves v onto P and collapses the edges from v whose far end lands
    // within t; the starting edges are gathered afresh after each collapse,
    // so no deleted edge is touched.
    auto moveAndCollapse = [&](GkPolyVertex* v, const GkVector3d& P) -> long {
        v->SetPoint(P);
        long s = v->UpdateMovedVertex(0, 0);
        if (s != 1000)
            return MY_FAIL(s);
        GkTA<GkPolyEdge*> starting(context);
        GkTA<GkPolyEdge*> seen(context);
        for (;;) {
            v->GetStartingPolyEdges(starting);
            GkPolyEdge* e = nullptr;
            for (unsigned long k = 0; k < starting.GetSize() && !e; ++k) {
                GkPolyEdge* c = starting[k];
                int done = 0;
                for (unsigned long j = 0; j < seen.GetSize() && !done; ++j)
                    done = seen[j] == c;
                if (done)
                    continue;
                seen.Add(c);
                GkPolyVertex* w = c->GetEndVertex();
                if (w && w != v && (w->GetPoint() - P).Length() < t && other->CanSqueezeEdge(c, P))
                    e = c;
            }
            if (!e)
                return 1000;
            GkPolyEdge* r = e->GetRadial();
            if (!r)
                return MY_FAIL(1006);
            GkPolyVertex* w = e->GetEndVertex();
            GkPolyFace* f1 = e->GetPolyFace();
            GkPolyFace* f2 = r->GetPolyFace();
            s = other->SqueezeEdge(e, v, 1);
            if (s != 1000)
                return MY_FAIL(s);
            for (GkPolyFace* f : {f1, f2}) {
                int squeezed = 0;
                GkPolyEdge *e1 = nullptr, *e2 = nullptr, *r1 = nullptr, *r2 = nullptr;
                if (f && f->GetOwner()) {
                    s = other->SqueezeFaceIfDegenerate(f, v->GetTolerance(), squeezed, e1, e2, r1, r2);
                    if (s != 1000)
                        return MY_FAIL(s);
                }
            }
            for (unsigned long k = 0; k < list.GetSize(); ++k)
                if (list[k] == w)
                    list[k] = nullptr;
        }
    };

    GkSolution buffer[4];
    for (int pass = 0; pass < 3; ++pass) {
        GkTree* tree = new (context) GkTree(box, 64, 16);
        if (!tree)
            return MY_FAIL(1006);
        if (pass == 0) {
            GkTA<GkPolyVertex*> vertices(context);
            brep->GetPolyVertices(vertices);
            for (unsigned long k = 0; k < vertices.GetSize() && status == 1000; ++k) {
                GkExtent3d b(vertices[k]->GetPoint());
                b.ExpandAbsolute(vertices[k]->GetTolerance());
                status = tree->AddToSpatialTree(b, vertices[k], 0);
            }
        } else if (pass == 1) {
            GkTA<GkPolyEdge*> edges(context);
            brep->GetPolyEdges(edges);
            for (unsigned long k = 0; k < edges.GetSize() && status == 1000; ++k) {
                GkExtent3d b;
                status = edges[k]->CalculateBoundingBox(b);
                b.ExpandAbsolute(edges[k]->GetTolerance());
                if (status == 1000)
                    status = tree->AddToSpatialTree(b, edges[k], 1);
            }
        } else {
            GkTA<GkPolyFace*> faces(context);
            brep->GetPolyFaces(faces);
            for (unsigned long k = 0; k < faces.GetSize() && status == 1000; ++k) {
                GkExtent3d b;
                status = faces[k]->CalculateBoundingBox(b);
                if (status == 1000)
                    status = tree->AddToSpatialTree(b, faces[k], 2);
            }
            other->GetPolyVertices(list);
        }
        if (status != 1000) {
            delete tree;
            return MY_FAIL(status);
        }
        double const solveTolerance = pass == 0 ? t : m_sIntersector.GetTolerance();
        for (unsigned long k = 0; k < list.GetSize(); ++k) {
            GkPolyVertex* v = list[k];
            if (!v)
                continue;
            GkSolutionArray answers(4, buffer);
            GkPolySolver solver(3, 0, solveTolerance, 1e20, nullptr, answers);
            GkPLSPointVertex onVertex(solver, 0);
            GkPLSPointEdge onEdge(solver, 0);
            GkPLSPointFace onFace(solver, 0);
            GkPLSPoint* local = pass == 0 ? (GkPLSPoint*)&onVertex : pass == 1 ? (GkPLSPoint*)&onEdge : &onFace;
            int found = 0;
            double d = 0.0;
            GkVector3d P;
            status = my_nearest(*tree, *local, solver, answers, v->GetPoint(), found, d, P);
            if (status != 1000) {
                delete tree;
                return MY_FAIL(status);
            }
            if (!found || d < 1e-12 || d > t)
                continue;
            status = moveAndCollapse(v, P);
            if (status != 1000) {
                delete tree;
                return MY_FAIL(status);
            }
        }
        delete tree;
    }
    if (!my_closed_manifold(other))
        return MY_FAIL(1001);
    return 1000;
}
