// Keeping the regions of a B-rep right: which region is the outside, splitting
// a region when a faceuse closes a volume, and reducing a B-rep to the
// boundary of chosen regions.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkExtentInternal.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLine.h"
#include "GkLoopuse.h"
#include "GkPointClass.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSphere.h"
#include "GkTorusLineInternal.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTopologyTraverser.h"
#include "GkTopologyTraverserInternal.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "GkBrepCloseInternal.h"
#include "gkos_error.h"
#include "gkos_errorInternal.h"
#include "my_nurbs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrep", line, (unsigned short const*)0);
    return status;
}
#define GKBREP_FAIL(status) return my_report((status), __LINE__)

double const kSampleFractions[5] = {0.12345, 0.34567, 0.56789, 0.78912, 0.86571};
double const kClosureSample = 0.4567;

// Holds the editing switch at a value for one call and restores it on every exit.
class EditSwitch {
public:
    EditSwitch(GkBrep* brep, int on) : m_pBrep(brep), m_iSaved(brep->GetEditInProgress())
    {
        brep->SetEditInProgress(on);
    }
    ~EditSwitch() { m_pBrep->SetEditInProgress(m_iSaved); }

private:
    GkBrep* m_pBrep;
    int m_iSaved;
};

long my_edge_point(GkEdge* edge, double fraction, GkVector3d& point)
{
    GkCurve* curve = edge->GetCurve();
    if (!curve)
        return 1006;
    return curve->EvaluatePoint(edge->GetInterval().Evaluate(fraction), point);
}

// Where a ray aims near an edge sample: a short step into a face of the edge.
// The ray solvers classify only face hits, and a ray through an edge point
// grazes both faces there and may pass on to a face beyond.
long my_aim_point(GkEdge* edge, double fraction, double step, GkVector3d& point)
{
    long status = my_edge_point(edge, fraction, point);
    if (status != 1000)
        return status;
    GkEdgeuse* use = edge->GetPrimaryEdgeuse();
    if (!use || !use->IsLoopEdgeuse())
        return 1000;
    double const t = edge->GetInterval().Evaluate(fraction);
    for (double d = step; d > 1e-12; d /= 2.0) {
        GkVector3d inside;
        GkVector3d binormal;
        if (use->EvaluateBinormalStepOff(t, d, inside, binormal, nullptr, nullptr, nullptr, nullptr) == 1000) {
            point = inside;
            break;
        }
    }
    return 1000;
}

long my_fire(GkBrep const* brep, GkShell const* shell, GkVector3d const& from, GkVector3d const& direction,
             GkRegion*& region)
{
    GkPointClass pointClass;
    region = nullptr;
    return shell ? shell->RayFire(from, direction, region, pointClass)
                 : brep->RayFire(from, direction, region, pointClass);
}

// Whether a point lies inside a shell that is one face closed on itself on
// a sphere or a torus, told by its distance from the centre or the tube's
// core circle: such a face is the whole surface and bounds the ball or the
// solid torus. 0 when the shell is not such a face or the point lies too
// near the surface for the distance to be sure; the ray decides then.
int my_inside_closed_face_shell(GkShell const* shell, GkVector3d const& point, int& inside)
{
    inside = 0;
    // One side of the face in the shell: the other bounds the outer shell.
    GkTA<GkFaceuse*> faceuses(*shell->GetContext());
    shell->GetFaceuses(faceuses);
    if (faceuses.GetSize() != 1)
        return 0;
    GkFace const* face = faceuses[0]->GetFace();
    GkSurface const* surface = face ? face->GetSurfacePointer() : nullptr;
    if (!surface)
        return 0;
    GkAxis2Placement frame;
    double major = 0.0, minor = 0.0;
    if (surface->GetType() != 15014) {
        if (!gk_surface_torus(surface, frame, major, minor))
            return 0;
        // Recognised from its generator within 1e-10 of the model's size.
        GkVector3d const origin = frame.GetOrigin(), axis = frame.GetZAxis();
        double const margin = 1e-8 * (1.0 + major + minor + origin.GetMaxDimension());
        GkVector3d const q = point - origin;
        double const along = q.Dot(axis);
        double const out = (q - along * axis).Length() - major;
        double const off = std::sqrt(out * out + along * along) - minor;
        if (std::fabs(off) <= margin)
            return 0;
        inside = off < 0.0;
        return 1;
    }
    GkSphere const* sphere = static_cast<GkSphere const*>(surface);
    double const radius = sphere->GetRadius();
    GkVector3d const centre = sphere->GetPosition()->GetOrigin();
    if (!(radius > 0.0))
        return 0;
    // The sphere was recognised in its net within a hundred-billionth of the
    // net's size: a point this far off it is on the same side of both.
    double const margin = 1e-8 * (1.0 + radius + centre.GetMaxDimension());
    double const distance = (point - centre).Length();
    if (std::fabs(distance - radius) <= margin)
        return 0;
    inside = distance < radius;
    return 1;
}

// The region a ray against the inner shell of a split finds the point in:
// the inner region or the outer shell's, told without the ray where the
// inner shell is a whole sphere or torus (see above).
long my_fire_inner(GkBrep const* brep, GkShell const* inner, GkShell const* outer, GkVector3d const& from,
                   GkVector3d const& direction, GkRegion*& region)
{
    int inside = 0;
    if (my_inside_closed_face_shell(inner, from, inside)) {
        region = inside ? inner->GetRegion() : outer->GetRegion();
        return 1000;
    }
    return my_fire(brep, inner, from, direction, region);
}

void my_mark(GkTA<GkFaceuse*> const& faceuses)
{
    for (unsigned long i = 0; i < faceuses.GetSize(); ++i)
        faceuses[i]->Mark2();
}

// ---- the outside told by the geometry itself ----------------------------------
//
// A ray from outside the model meets first what lies outermost. Where a face
// is plainly outermost, its outer side is the answer the ray would bring, and
// the ray, which makes every face it crosses build its trimmed-surface tree,
// is not needed: a closing face of a primitive otherwise pays for trees that
// the next edit throws away. Everything below only answers when it is sure;
// otherwise the ray decides.

// The box of a B-spline surface's control net: the surface lies in the hull
// of its net when every weight is positive. 0 when that cannot be told. A net
// that is there (or due, and built by asking for it, as GetCanonical would
// build it first) is read in place, point by point as GetCanonical hands it
// out (weighted coordinates divided by the weight), and the knots as GetKnots
// reads them: nothing of the net is copied to be read once. Any other surface
// goes through GetCanonical's copies, which build its net or refuse it.
int my_net_box(GkSurface const* surface, GkExtent3d& box, GkTA<double>* uKnots = nullptr,
               GkTA<double>* vKnots = nullptr)
{
    if (!surface || !surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
        return 0;
    GkBSplineSurface const* spline = static_cast<GkBSplineSurface const*>(surface);
    qd_surface const* record = static_cast<qd_surface const*>(spline->GetQdNurbPointer());
    if (!record || !record->net) {
        GkContext const& context = *surface->GetContext();
        unsigned long uDegree = 0, vDegree = 0;
        GkTA<GkVector3d> net(context);
        GkBSplineSurfaceForm form;
        GkTA<unsigned long> uMult(context), vMult(context);
        GkTA<double> us(context), vs(context), weights(context);
        GkKnotType knotType;
        if (spline->GetCanonical(uDegree, vDegree, net, form, uMult, vMult, us, vs, knotType, weights) != 1000 ||
            !net.GetSize())
            return 0;
        for (unsigned long i = 0; i < weights.GetSize(); ++i)
            if (!(weights[i] > 0.0))
                return 0;
        box.Init();
        for (unsigned long i = 0; i < net.GetSize(); ++i)
            box.AddPoint3d(net[i]);
        if (uKnots)
            *uKnots = us;
        if (vKnots)
            *vKnots = vs;
        return 1;
    }
    unsigned long const nu = (unsigned long)(record->net->last_u + 1);
    unsigned long const nv = (unsigned long)(record->net->last_v + 1);
    unsigned long const count = nu * nv;
    if (count == 0)
        return 0;
    // A rational net's weights are all positive, a plain one has none. One
    // walk tests the weights and bounds the points: the sides are kept apart
    // from the box, which is written only once every weight has passed, and
    // each is moved as AddPoint3d moves it (the point's coordinate where it
    // is below, or above, the side so far; the side otherwise).
    GkVector3d lo, hi;
    lo.Set(1e20, 1e20, 1e20);
    hi.Set(-1e20, -1e20, -1e20);
    for (unsigned long i = 0; i < nu; ++i) {
        qd_cpoint const* const row = record->net->rows[i];
        for (unsigned long j = 0; j < nv; ++j) {
            qd_cpoint const& p = row[j];
            double x = p.x, y = p.y, z = p.z;
            if (!(p.w == GK_NO_WEIGHT_SENTINEL)) {
                if (!(p.w > 0.0))
                    return 0;
                x = p.x / p.w;
                y = p.y / p.w;
                z = p.z / p.w;
            }
            lo.x = x < lo.x ? x : lo.x;
            lo.y = y < lo.y ? y : lo.y;
            lo.z = z < lo.z ? z : lo.z;
            hi.x = x > hi.x ? x : hi.x;
            hi.y = y > hi.y ? y : hi.y;
            hi.z = z > hi.z ? z : hi.z;
        }
    }
    box.m_vMin = lo;
    box.m_vMax = hi;
    if (uKnots)
        spline->GkBSplineSurface::GetKnots(GK_SURF_PARAM_U, *uKnots, nullptr);
    if (vKnots)
        spline->GkBSplineSurface::GetKnots(GK_SURF_PARAM_V, *vKnots, nullptr);
    return 1;
}

// Pointers, each with the place it was filed at, in one open-addressed
// table. The first filing of a pointer stands. A table of nodes made every
// test over a large shell allocate and free a node per edge and per face,
// and scattered its entries over the heap.
class my_pointer_places {
public:
    // The place the pointer was filed at, or -1.
    long Find(void const* key) const
    {
        if (!key)
            return m_nullPlace;
        if (m_slots.empty())
            return -1;
        for (std::size_t at = Slot(key);; at = (at + 1) & m_mask) {
            Entry const& entry = m_slots[at];
            if (entry.key == key)
                return (long)entry.place;
            if (!entry.key)
                return -1;
        }
    }
    void Add(void const* key, std::size_t place)
    {
        if (!key) {
            if (m_nullPlace < 0)
                m_nullPlace = (long)place;
            return;
        }
        if ((m_used + 1) * 2 > m_slots.size())
            Grow();
        for (std::size_t at = Slot(key);; at = (at + 1) & m_mask) {
            Entry& entry = m_slots[at];
            if (entry.key == key)
                return;
            if (!entry.key) {
                entry.key = key;
                entry.place = place;
                ++m_used;
                return;
            }
        }
    }
    void Reserve(std::size_t count)
    {
        while ((count + 1) * 2 > m_slots.size())
            Grow();
    }
    bool Empty() const { return m_used == 0 && m_nullPlace < 0; }

private:
    struct Entry {
        void const* key;
        std::size_t place;
    };
    std::size_t Slot(void const* key) const
    {
        std::uint64_t const h = (std::uint64_t)(std::uintptr_t)key * 0x9E3779B97F4A7C15ull;
        return (std::size_t)(h >> 32) & m_mask;
    }
    void Grow()
    {
        std::vector<Entry> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 64 : 2 * old.size(), Entry{nullptr, 0});
        m_mask = m_slots.size() - 1;
        m_used = 0;
        for (Entry const& entry : old)
            if (entry.key)
                Add(entry.key, entry.place);
    }
    std::vector<Entry> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_used = 0;
    long m_nullPlace = -1; // the null pointer's place: it marks free slots
};

// The edges a walk over many faces has met, each with the place it was
// filed at. A short list is searched; past it the entries are hashed as
// well, since on a large sheet every edge is met from both its faces and a
// search per meeting grew with the square of the edges.
class my_met_edges {
public:
    // The place the edge was filed at, or -1.
    long Find(GkEdge const* edge) const
    {
        if (!m_index.Empty())
            return m_index.Find(edge);
        for (std::size_t i = 0; i < m_edges.size(); ++i)
            if (m_edges[i] == edge)
                return (long)i;
        return -1;
    }
    std::size_t Size() const { return m_edges.size(); }
    // Room for about count edges, so that a walk over a large sheet does not
    // grow the list and rehash the table again and again; what is found is
    // the same either way.
    void Reserve(std::size_t count)
    {
        m_edges.reserve(count);
        if (count > kSearched)
            m_index.Reserve(count);
    }
    void Add(GkEdge const* edge)
    {
        m_edges.push_back(edge);
        if (!m_index.Empty())
            m_index.Add(edge, m_edges.size() - 1);
        else if (m_edges.size() > kSearched)
            for (std::size_t i = 0; i < m_edges.size(); ++i)
                m_index.Add(m_edges[i], i);
    }

private:
    static constexpr std::size_t kSearched = 32;
    std::vector<GkEdge const*> m_edges;
    my_pointer_places m_index;
};

// The faceuse of a face that looks along a direction, as the side test of a
// ray's face hit picks it.
GkFaceuse* my_side_along(GkFace const* face, GkVector3d const& normal, GkVector3d const& outward)
{
    GkFaceuse* upward = face->GetUpwardFaceuse();
    if (!upward)
        return nullptr;
    return normal.Dot(outward) > 0.0 ? upward : upward->GetOtherFaceuse();
}

// A face closed on itself (each of its edges bounds it alone) is outermost
// where its surface reaches its net's bound at a point of its own: a knot
// corner of the surface that touches the net's box, where the normal is
// along the box's side.
GkFaceuse* my_outer_side_of_closed_face_read(GkFace const* face);

// The pieces of what a B-spline surface is evaluated from, each handed to
// the visitor as its bytes: its form, its degrees, its knots and its control
// net as its record holds them. 0 for a surface evaluated from anything else
// (a plane, from its frame) or without a net in its record.
template <class Visit>
int my_evaluation_pieces(GkSurface const* surface, void const* record, Visit&& visit)
{
    if (!surface || !surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE) || surface->IsKindOf(GK_TYPE_PLANE) || !record)
        return 0;
    qd_surface const* s = static_cast<qd_surface const*>(record);
    if (!s->net || !s->net->rows || !s->knotvector_u || !s->knotvector_v || !s->knotvector_u->knots ||
        !s->knotvector_v->knots || s->net->last_u < 0 || s->net->last_v < 0 || s->knotvector_u->last < 0 ||
        s->knotvector_v->last < 0)
        return 0;
    for (int32_t i = 0; i <= s->net->last_u; ++i)
        if (!s->net->rows[i])
            return 0;
    GkBSplineSurfaceForm const form = static_cast<GkBSplineSurface const*>(surface)->GetBSplineSurfaceForm();
    visit(&form, sizeof form);
    visit(&s->degree_u, sizeof s->degree_u);
    visit(&s->degree_v, sizeof s->degree_v);
    for (qd_knotvector const* k : {s->knotvector_u, s->knotvector_v}) {
        visit(&k->last, sizeof k->last);
        visit(k->knots, sizeof(double) * ((std::size_t)k->last + 1));
    }
    visit(&s->net->last_u, sizeof s->net->last_u);
    visit(&s->net->last_v, sizeof s->net->last_v);
    for (int32_t i = 0; i <= s->net->last_u; ++i)
        visit(s->net->rows[i], sizeof(qd_cpoint) * ((std::size_t)s->net->last_v + 1));
    return 1;
}

// Those bytes, kept. 0 (and none kept) as above.
int my_keep_evaluation(GkSurface const* surface, void const* record, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    std::size_t total = 0;
    if (!my_evaluation_pieces(surface, record, [&total](void const*, std::size_t size) { total += size; }))
        return 0;
    bytes.reserve(total);
    my_evaluation_pieces(surface, record, [&bytes](void const* from, std::size_t size) {
        unsigned char const* const p = static_cast<unsigned char const*>(from);
        bytes.insert(bytes.end(), p, p + size);
    });
    return 1;
}

// Whether the surface is evaluated from the very bytes kept.
int my_same_evaluation(GkSurface const* surface, void const* record, std::vector<unsigned char> const& bytes)
{
    std::size_t at = 0;
    int same = 1;
    if (!my_evaluation_pieces(surface, record, [&](void const* from, std::size_t size) {
            if (same && at + size <= bytes.size() && !std::memcmp(bytes.data() + at, from, size))
                at += size;
            else
                same = 0;
        }))
        return 0;
    return same && at == bytes.size();
}

// The above, read back from the innermost scope when that scope last found
// an outer side for this face, surface, record, domain and faceuses, with
// the surface evaluated from the same bytes (see GkClosedFaceSideScope).
// Only a found side is kept: its surface had a net then, so asking for the
// record asks nothing to be built.
GkFaceuse* my_outer_side_of_closed_face(GkFace const* face)
{
    int silentOnly = 0;
    GkClosedFaceSideScope::Answer* const kept = GkClosedFaceSideScope::Current(&silentOnly);
    if (!kept)
        return my_outer_side_of_closed_face_read(face);
    GkSurface const* surface = face->GetSurfacePointer();
    GkExtent2d const domain = face->GetUVDomain();
    GkFaceuse const* upward = face->GetUpwardFaceuse();
    GkFaceuse const* downward = upward ? upward->GetOtherFaceuse() : nullptr;
    auto record = [surface]() -> void const* {
        return surface && surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE)
                   ? static_cast<GkBSplineSurface const*>(surface)->GetQdNurbPointer()
                   : nullptr;
    };
    if (kept->known && kept->face == face && kept->surface == surface &&
        kept->domain.m_vMin.x == domain.m_vMin.x && kept->domain.m_vMin.y == domain.m_vMin.y &&
        kept->domain.m_vMax.x == domain.m_vMax.x && kept->domain.m_vMax.y == domain.m_vMax.y &&
        kept->upward == upward && kept->downward == downward && kept->record == record() &&
        (kept->silent || !silentOnly)) {
        if (my_same_evaluation(surface, kept->record, kept->evaluation))
            return kept->outer;
    }
    unsigned long const reports = gkos_ReportCount();
    GkFaceuse* const outer = my_outer_side_of_closed_face_read(face);
    int const silent = gkos_ReportCount() == reports;
    kept->known = outer && my_keep_evaluation(surface, record(), kept->evaluation) ? 1 : 0;
    if (kept->known) {
        kept->silent = silent;
        kept->face = face;
        kept->surface = surface;
        kept->record = record();
        kept->domain = domain;
        kept->upward = upward;
        kept->downward = downward;
        kept->outer = outer;
    }
    return outer;
}

GkFaceuse* my_outer_side_of_closed_face_read(GkFace const* face)
{
    GkContext const& context = *face->GetContext();
    GkSurface const* surface = face->GetSurfacePointer();
    GkExtent3d net;
    GkTA<double> us(context), vs(context);
    if (!my_net_box(surface, net, &us, &vs))
        return nullptr;
    GkExtent2d const domain = face->GetUVDomain();
    GkVector3d const axes[3] = {GkVector3d(1.0, 0.0, 0.0), GkVector3d(0.0, 1.0, 0.0), GkVector3d(0.0, 0.0, 1.0)};
    double const scale = 1.0 + std::fmax(net.GetMax().GetMaxDimension(), net.GetMin().GetMaxDimension());
    double const slack = 1e-12 * scale;
    for (unsigned long i = 0; i < us.GetSize(); ++i)
        for (unsigned long j = 0; j < vs.GetSize(); ++j) {
            GkVector2d const uv(us[i], vs[j]);
            if (!domain.ContainsPoint2d(uv, 0.0))
                continue;
            GkVector3d point;
            if (surface->EvaluatePoint(uv, point) != 1000)
                continue;
            for (int a = 0; a < 3; ++a)
                for (int side = 0; side < 2; ++side) {
                    GkVector3d const e = side ? -1.0 * axes[a] : axes[a];
                    double const reach = side ? -net.GetMin()[a] : net.GetMax()[a];
                    if (e.Dot(point) < reach - slack)
                        continue;
                    GkVector3d normal;
                    if (GkSurfaceNormalScope::EvaluateNormal(surface, uv, 1, 1, normal, 0) != 1000)
                        continue;
                    double const length = normal.Length();
                    if (!(length > 0.0) || std::fabs(normal.Dot(e)) < 0.999 * length)
                        continue;
                    return my_side_along(face, normal, e);
                }
        }
    return nullptr;
}

// A shell's faces whose other side lies in another shell, in the order of
// the shell's faceuses, each with its edges: face i's are edges[first[i]]
// and on, count[i] of them. Gathered once by the caller, which has just
// asked every face of the shell for its edges.
struct my_shell_faces {
    GkTA<GkFace*> faces;
    std::vector<unsigned long> first;
    std::vector<unsigned long> count;
    GkTA<GkEdge*> const* edges = nullptr;
    explicit my_shell_faces(GkContext const& context) : faces(context) {}
};

// Appends a plain face's edges ring after ring, as GetEdges lists them;
// an edge met again within its ring is appended again (GetEdges lists it
// once per ring), which the walk below passes over as it passes over an
// edge met from its other face. Sound lists and rings are read in place,
// without the flag each edge's listing sets and clears; any other goes
// through the accessors GetEdges goes through, from the upward faceuse it
// asks for, so that what they report is reported once, as before. false,
// with nothing asked or appended, for a face of another kind, which the
// caller asks GetEdges for. inPlace tells whether the rings were read in
// place, the list then holding repeats GetEdges would not.
bool my_append_ring_edges(GkFace const& face, std::vector<GkEdge*>& out, bool& inPlace)
{
    inPlace = false;
    if (typeid(face) != typeid(GkFace))
        return false;
    GkFaceuse* const upward = face.GetUpwardFaceuse();
    if (!upward)
        return true;
    std::size_t const from = out.size();
    bool sound = true;
    auto ring = [&](GkLoopuse* use) {
        if (!sound || use->IsVertexLoopuse())
            return;
        GkEdgeuse* const first = use->GetFirstEdgeuse();
        GkEdgeuse* e = first;
        for (unsigned long step = 0;; ++step) {
            if (!e || step > kGkLoopuseRingSteps || !e->IsLoopEdgeuse()) {
                sound = false;
                return;
            }
            if (GkTopology* edge = e->GetOwner())
                out.push_back(static_cast<GkEdge*>(edge));
            e = e->GetCCWEdgeusePointer();
            if (e == first)
                return;
        }
    };
    // One walk: on a list not sound, what the rings appended is dropped.
    if (gktrav_EachListedChecked<GkLoopuse>(*upward, ring) && sound) {
        inPlace = true;
        return true;
    }
    out.resize(from);
    GkLoopuse* loopuseBuffer[16];
    GkTA<GkLoopuse*> loopuses(16, loopuseBuffer, 0);
    upward->GetLoopuses(loopuses);
    GkEdge* buffer[64];
    GkTA<GkEdge*> some(64, buffer, 0);
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        loopuses[i]->GetEdges(some);
        out.insert(out.end(), some.GetDataArray(), some.GetDataArray() + some.GetSize());
    }
    return true;
}

// The region outside a closed sheet when its own geometry tells it (see
// above): with a shell, of that shell's faces whose other side lies in
// another shell, as the shell's ray sees them; without one, of the whole
// B-rep. 1 with the region when decided. known, given with the shell, holds
// those faces and their edges as the shell and its faces would name them.
// soundEdges, without a shell, tells that the caller found the B-rep's edge
// list sound and has not listed it since: its wire edges are counted in
// place rather than listed again, or taken from soundWires when the caller
// counted them as it found the list sound.
int my_outside_by_geometry(GkBrep const* brep, GkShell const* shell, GkRegion*& region,
                           my_shell_faces const* known = nullptr, bool soundEdges = false,
                           unsigned long const* soundWires = nullptr)
{
    region = nullptr;
    GkContext const& context = *brep->GetContext();
    double const tolerance = brep->GetTolerance();
    GkTA<GkFace*> own(context);
    if (shell && !known) {
        GkTA<GkFaceuse*> faceuses(context);
        shell->GetFaceuses(faceuses);
        for (unsigned long i = 0; i < faceuses.GetSize(); ++i) {
            GkFaceuse* mate = faceuses[i]->GetOtherFaceuse();
            if (!mate || mate->GetShell() == shell)
                continue;
            own.Add(faceuses[i]->GetFace()); // its other side is elsewhere: met once
        }
    } else if (!shell) {
        // Only whether there are any is asked. Each edge and vertex is still
        // tested, in list order, as the lists' filters test them (the tests
        // report a use-less one); a list not sound goes through its filter,
        // which reports it as before.
        unsigned long wireCount = 0;
        if (soundWires) {
            wireCount = *soundWires;
        } else if (soundEdges) {
            gktrav_EachOfSound<GkEdge>(brep->GetEdgeList(), [&](GkEdge* edge) {
                if (edge->IsWire())
                    ++wireCount;
            });
        } else {
            GkTA<GkEdge*> wires(context);
            brep->GetWireEdges(wires);
            wireCount = wires.GetSize();
        }
        // The vertices are tested as the links are counted, in one walk,
        // unless a vertex without uses (of which the test reports) is met.
        unsigned long looseCount = 0;
        GkOwningTopology const* const vertexList = brep->GetVertexList();
        auto const countLoose = [&](GkVertex* vertex) {
            if (vertex->IsShellVertex())
                ++looseCount;
        };
        int const walked = vertexList ? gktrav_EachListedUsed<GkVertex>(*vertexList, countLoose) : 1;
        if (walked != 1)
            looseCount = 0;
        if (walked == 2) {
            gktrav_EachOfSound<GkVertex>(vertexList, countLoose);
        } else if (!walked) {
            GkTA<GkVertex*> loose(context);
            brep->GetShellVertices(loose);
            looseCount = loose.GetSize();
        }
        if (wireCount || looseCount)
            return 0;
        brep->GetFaces(own);
    }
    GkTA<GkFace*> const& faces = shell && known ? known->faces : own;
    if (!faces.GetSize())
        return 0;
    // Every edge of the faces bounds only them: nothing else the ray could
    // slip through or meet first.
    // A few faces are looked up in their own list: a hashed set of them costs
    // more to build than the walk of the list costs for every use asked.
    unsigned long const few = 16;
    my_pointer_places members;
    if (faces.GetSize() > few) {
        members.Reserve(faces.GetSize());
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            members.Add(faces[i], 0);
    }
    auto const isMember = [&](GkFace const* face) {
        if (faces.GetSize() > few)
            return members.Find(face) >= 0;
        GkFace* const* const list = faces.GetDataArray();
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            if (list[i] == face)
                return true;
        return false;
    };
    GkTA<GkEdge*> edges(context);
    // Each face's edges as read here, with the place each edge was filed
    // at in bounding: the bound below walks them again.
    std::vector<GkEdge*> read;
    std::vector<unsigned long> readFirst, readCount, places;
    // The faces whose rings were read in place.
    std::vector<unsigned char> ringsRead(faces.GetSize(), 0);
    // Face i's edges: the caller's when known, else the face's, appended to
    // read (the face's rings read in place where they are sound).
    auto edgesOf = [&](unsigned long i, GkEdge* const*& list, unsigned long& count) {
        if (shell && known) {
            list = known->edges->GetDataArray() + known->first[i];
            count = known->count[i];
            return;
        }
        std::size_t const from = read.size();
        bool inPlace = false;
        if (my_append_ring_edges(*faces[i], read, inPlace)) {
            ringsRead[i] = inPlace ? 1 : 0;
        } else {
            edges.ReSet();
            faces[i]->GetEdges(edges);
            read.insert(read.end(), edges.GetDataArray(), edges.GetDataArray() + edges.GetSize());
        }
        list = read.data() + from;
        count = read.size() - from;
    };
    GkTA<GkEdgeuse*> uses(context);
    // An edge met again (from its other face) was found bounding only them.
    my_met_edges bounding;
    // The face last found among them: the set does not change while it is
    // asked, so it is found again, and an edge's uses on its other face, and
    // a ring's run of edges along one face, name it over and over. The first
    // face is among them from the start.
    GkFace const* lastMember = faces[0];
    // Without a shell the faces' edges are the B-rep's, each listed from its
    // two faces: room for them all at once (a count past any sheet's is not
    // taken up).
    GkOwningTopology const* const edgeList = shell ? nullptr : brep->GetEdgeList();
    std::size_t const expected =
        edgeList ? std::min<std::size_t>(edgeList->GetSize(), 16 * (std::size_t)faces.GetSize()) : 0;
    bounding.Reserve(expected);
    readFirst.reserve(faces.GetSize());
    readCount.reserve(faces.GetSize());
    places.reserve(std::max<std::size_t>(4 * faces.GetSize(), 2 * expected));
    if (!(shell && known))
        read.reserve(std::max<std::size_t>(4 * faces.GetSize(), 2 * expected));
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkEdge* const* list = nullptr;
        unsigned long count = 0;
        edgesOf(i, list, count);
        readFirst.push_back(places.size());
        readCount.push_back(count);
        // The face whose edges these are is one of them: its own uses are
        // not looked up. After the first use met outside them, no more faces
        // are asked of the uses, as the walk of them stopped there.
        GkFace const* const own = faces[i];
        bool outside = false;
        auto check = [&](GkEdgeuse* use) {
            if (outside)
                return;
            GkFace const* const face = use->GetFace();
            if (face == own || face == lastMember)
                return;
            if (!isMember(face))
                outside = true;
            else
                lastMember = face;
        };
        for (unsigned long k = 0; k < count; ++k) {
            long const at = bounding.Find(list[k]);
            if (at >= 0) {
                places.push_back((unsigned long)at);
                continue;
            }
            // The uses read in place from a sound list, in the order the
            // list gives them; any other list is listed, as it reports. The
            // uses checked before a list is found not sound are among those
            // it lists, and checking them again finds the same.
            if (!gktrav_EachListedChecked<GkEdgeuse>(*list[k], check)) {
                uses.ReSet();
                list[k]->GetEdgeuses(uses);
                GkEdgeuse* const* each = uses.GetDataArray();
                for (unsigned long m = 0; m < uses.GetSize(); ++m)
                    check(each[m]);
            }
            if (outside)
                return 0;
            places.push_back(bounding.Size());
            bounding.Add(list[k]);
        }
    }
    GkFaceuse* outer = nullptr;
    if (faces.GetSize() == 1) {
        outer = my_outer_side_of_closed_face(faces[0]);
    } else {
        // A flat face whose plane has everything on one side of it: flat
        // faces lie within their edges' hull, the others within their nets'.
        int flat = 0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkSurface const* surface = faces[i]->GetSurfacePointer();
            if (!surface)
                return 0;
            flat |= surface->IsKindOf(GK_TYPE_PLANE);
        }
        if (!flat)
            return 0;
        GkExtent3d bound;
        // The bound of the flat faces' edges and the others' nets. An edge
        // shared by two flat faces adds its box again from the second, which
        // leaves the bound as it was: a min or max already at or past a side
        // stays there, at most turning a zero's sign, which no comparison
        // below sees. A side that is not a number gives way to the next box
        // joined, so a pass meeting one starts over keeping each edge's box
        // to add again, as the bound was always found. The calls that find
        // the boxes are the same, in the same order, either way. Only
        // B-spline edge curves (lines among them) have boxes that are sure to
        // hold them. 0 where a box is not found, 2 for a pass started over.
        auto join = [&](bool keep) -> int {
            bound = GkExtent3d();
            std::vector<GkExtent3d> boxes(keep ? bounding.Size() : 0);
            std::vector<unsigned char> boxed(bounding.Size(), 0);
            // bound.Union(box, bound) in line.
            auto widen = [&bound](GkExtent3d const& box) { gkext_JoinBox(bound, box); };
            auto plain = [](GkExtent3d const& box) {
                GkVector3d const lo = box.GetMin(), hi = box.GetMax();
                return lo.x == lo.x && lo.y == lo.y && lo.z == lo.z && hi.x == hi.x && hi.y == hi.y && hi.z == hi.z;
            };
            for (unsigned long i = 0; i < faces.GetSize(); ++i) {
                GkSurface const* surface = faces[i]->GetSurfacePointer();
                if (surface->IsKindOf(GK_TYPE_PLANE)) {
                    GkEdge* const* list = nullptr;
                    if (shell && known)
                        list = known->edges->GetDataArray() + known->first[i];
                    else
                        list = read.data() + readFirst[i];
                    unsigned long const* at = places.data() + readFirst[i];
                    unsigned long count = readCount[i];
                    // The boxes kept are joined again in the order of the
                    // face's edges as GetEdges lists them (once per ring),
                    // which a ring read in place repeats where an edge comes
                    // back: a side that is not a number makes that order
                    // matter. The rings were sound, so the listing reports
                    // nothing, and each of its edges was filed.
                    std::vector<unsigned long> listedAt;
                    if (keep && ringsRead[i]) {
                        edges.ReSet();
                        faces[i]->GetEdges(edges);
                        list = edges.GetDataArray();
                        count = edges.GetSize();
                        for (unsigned long k = 0; k < count; ++k) {
                            long const filed = bounding.Find(list[k]);
                            if (filed < 0)
                                return 0;
                            listedAt.push_back((unsigned long)filed);
                        }
                        at = listedAt.data();
                    }
                    for (unsigned long k = 0; k < count; ++k) {
                        if (boxed[at[k]]) {
                            if (keep)
                                widen(boxes[at[k]]);
                            continue;
                        }
                        GkCurve* curve = list[k]->GetCurve();
                        if (!curve)
                            return 0;
                        // A line or a plain B-spline, told by its type's
                        // address, is boxed by its own measuring without the
                        // two calls through the table; any other is asked.
                        GkExtent3d piece;
                        std::type_info const* const type = &typeid(*curve);
                        long measured = 0;
                        if (type == &typeid(GkLine)) {
                            measured = static_cast<GkLine const*>(curve)->GkLine::CalculateBoundingBox(
                                list[k]->GetInterval(), &piece, nullptr);
                        } else if (type == &typeid(GkBSplineCurve)) {
                            measured = static_cast<GkBSplineCurve const*>(curve)->GkBSplineCurve::CalculateBoundingBox(
                                list[k]->GetInterval(), &piece, nullptr);
                        } else {
                            if (!curve->IsKindOf(GK_TYPE_BSPLINE_CURVE))
                                return 0;
                            measured = curve->CalculateBoundingBox(list[k]->GetInterval(), &piece, nullptr);
                        }
                        if (measured != 1000)
                            return 0;
                        if (!keep && !plain(piece))
                            return 2;
                        widen(piece);
                        if (keep)
                            boxes[at[k]] = piece;
                        boxed[at[k]] = 1;
                    }
                    continue;
                }
                GkExtent3d net;
                if (!my_net_box(surface, net))
                    return 0;
                if (!keep && !plain(net))
                    return 2;
                widen(net);
            }
            return 1;
        };
        int joined = join(false);
        if (joined == 2)
            joined = join(true);
        if (!joined)
            return 0;
        GkVector3d const lo = bound.GetMin(), hi = bound.GetMax();
        for (unsigned long i = 0; i < faces.GetSize() && !outer; ++i) {
            GkSurface const* surface = faces[i]->GetSurfacePointer();
            if (!surface->IsKindOf(GK_TYPE_PLANE))
                continue;
            GkVector2d const uv = faces[i]->GetUVDomain().Evaluate(0.5, 0.5);
            GkVector3d q, normal;
            if (surface->EvaluatePoint(uv, q) != 1000 || surface->EvaluateNormal(uv, 1, 1, normal) != 1000)
                continue;
            double const length = normal.Length();
            if (!(length > 0.0))
                continue;
            GkVector3d const n = (1.0 / length) * normal;
            double above = -1e300, below = 1e300;
            for (int c = 0; c < 8; ++c) {
                GkVector3d const corner(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z);
                double const s = n.Dot(corner - q);
                above = std::fmax(above, s);
                below = std::fmin(below, s);
            }
            if (above <= tolerance && below < -tolerance)
                outer = my_side_along(faces[i], normal, n);
            else if (below >= -tolerance && above > tolerance)
                outer = my_side_along(faces[i], normal, -1.0 * n);
        }
    }
    GkShell* outerShell = outer ? outer->GetShell() : nullptr;
    region = outerShell ? outerShell->GetRegion() : nullptr;
    return region ? 1 : 0;
}

} // namespace

long GkBrep::FindAndSetInfiniteRegion(GkShell* shell)
{
    GkContext const& context = *GetContext();
    // The lists of a usual B-rep stay on the stack; a larger one outgrows
    // them into the heap.
    GkRegion* regionBuffer[8];
    GkTA<GkRegion*> regions(8, regionBuffer, 0);
    GetRegions(regions);
    if (regions.GetSize() == 1) {
        m_pInfiniteRegion = regions[0];
        return 1000;
    }
    GkEdge* edgeBuffer[32];
    GkTA<GkEdge*> edges(32, edgeBuffer, 0);
    // Whether the B-rep's edges are yet to be listed from a sound list.
    bool soundEdges = false;
    unsigned long soundWires = 0;
    bool wiresCounted = false;
    // The faces the geometry test below takes of the shell, with their edges
    // as gathered here: it would only ask the shell and the faces again.
    my_shell_faces known(context);
    known.edges = &edges;
    if (shell) {
        if (!shell->IsFaceuseShell())
            GKBREP_FAIL(1001);
        GkFaceuse* faceuseBuffer[16];
        GkTA<GkFaceuse*> faceuses(16, faceuseBuffer, 0);
        shell->GetFaceuses(faceuses);
        known.first.reserve(faceuses.GetSize());
        known.count.reserve(faceuses.GetSize());
        GkEdge* faceEdgeBuffer[16];
        GkTA<GkEdge*> faceEdges(16, faceEdgeBuffer, 0);
        for (unsigned long i = 0; i < faceuses.GetSize(); ++i) {
            GkFaceuse* mate = faceuses[i]->GetOtherFaceuse();
            if (mate && mate->GetShell() == shell)
                continue;
            faceEdges.ReSet();
            faceuses[i]->GetFace()->GetEdges(faceEdges);
            if (!faceEdges.GetSize())
                GKBREP_FAIL(1001);
            if (mate) {
                known.faces.Add(faceuses[i]->GetFace());
                known.first.push_back(edges.GetSize());
                known.count.push_back(faceEdges.GetSize());
            }
            for (unsigned long k = 0; k < faceEdges.GetSize(); ++k)
                edges.Add(faceEdges[k]);
        }
    } else if (!m_pEdges || !m_pEdges->GetList()) {
        GKBREP_FAIL(1001);
    } else if (int const walked = gktrav_EachListedUsed<GkEdge>(*m_pEdges, [&](GkEdge* edge) {
                   if (edge->IsWire())
                       ++soundWires;
               })) {
        // Listed only for the ray below, which the geometry test mostly
        // spares: a sound list is listed there, as it is now, without a
        // report either way. Its wire edges, which the geometry test counts,
        // are counted in the walk that finds it sound (unless one without
        // uses, of which the test reports, leaves that test to count them).
        soundEdges = true;
        wiresCounted = walked == 1;
    } else {
        GetEdges(edges);
        if (!edges.GetSize())
            GKBREP_FAIL(1001);
    }
    auto adopt = [this](GkRegion* region) {
        if (region && region != m_pInfiniteRegion) {
            if (m_pInfiniteRegion)
                m_pInfiniteRegion->SetIsVoid(region->IsVoid());
            m_pInfiniteRegion = region;
            region->SetIsVoid(1);
        }
    };
    // The outermost face, where the geometry names it, answers as the ray
    // would; otherwise the ray decides.
    GkRegion* told = nullptr;
    if (my_outside_by_geometry(this, shell, told, shell ? &known : nullptr, soundEdges,
                               wiresCounted ? &soundWires : nullptr)) {
        adopt(told);
        return 1000;
    }
    if (soundEdges)
        GetEdges(edges);

    GkExtent3d box;
    CalculateBoundingBox(box, 1);
    GkVector3d const span = box.GetMax() - box.GetMin();
    GkVector3d const a = box.GetMax() + 0.5 * span;
    double best = 1e20;
    GkVector3d direction(1.0, 1.0, 1.0);
    GkEdge* nearest = nullptr;
    double nearestFraction = 0.0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        for (double fraction : kSampleFractions) {
            GkVector3d p;
            long status = my_edge_point(edges[i], fraction, p);
            if (status != 1000)
                GKBREP_FAIL(status);
            double const d2 = (p - a).LengthSquared();
            if (d2 < best) {
                best = d2;
                direction = p - a;
                nearest = edges[i];
                nearestFraction = fraction;
            }
        }
    double const step = 1e-2 * span.Length();
    if (nearest) {
        GkVector3d p;
        long status = my_aim_point(nearest, nearestFraction, step, p);
        if (status != 1000)
            GKBREP_FAIL(status);
        direction = p - a;
    }
    double const length = direction.Length();
    if (!(length > 1e-12))
        GKBREP_FAIL(1001);
    direction = (1.0 / length) * direction;

    EditSwitch off(this, 0);
    GkRegion* region = nullptr;
    if (my_fire(this, shell, a, direction, region) != 1000) {
        GkEdge* fallback = shell ? nearest : (edges.GetSize() ? edges[0] : nullptr);
        if (!fallback)
            GKBREP_FAIL(1006);
        GkVector3d target;
        long status = my_aim_point(fallback, 0.789, step, target);
        if (status != 1000)
            GKBREP_FAIL(status);
        GkVector3d towards = target - a;
        if (towards.Length() > 1e-12)
            towards = (1.0 / towards.Length()) * towards;
        if (my_fire(this, shell, a, towards, region) != 1000) {
            status = my_aim_point(fallback, 0.189, step, target);
            if (status != 1000)
                GKBREP_FAIL(status);
            GkVector3d const b = box.GetMin() - 0.5 * span;
            towards = target - b;
            if (towards.Length() > 1e-12)
                towards = (1.0 / towards.Length()) * towards;
            if (my_fire(this, shell, b, towards, region) != 1000)
                GKBREP_FAIL(1001);
        }
    }
    adopt(region);
    return 1000;
}

long GkBrep::TestClosureSplitRegion(int findInfinite, GkFaceuse* faceuse, GkShell*& newShell, GkRegion*& newRegion)
{
    return TestClosureSplitRegionFrom(findInfinite, faceuse, nullptr, newShell, newRegion);
}

long GkBrep::TestClosureSplitRegionFrom(int findInfinite, GkFaceuse* faceuse, GkEdgeuse* entry, GkShell*& newShell,
                                        GkRegion*& newRegion)
{
    newShell = nullptr;
    newRegion = nullptr;
    if (!faceuse || !faceuse->GetFace())
        GKBREP_FAIL(1006);
    GkContext const& context = *GetContext();
    // The walk answers "not closed" at once for a face with a lamina edge.
    GkTopologyTraverser traverser;
    traverser.SetClosureEntry(entry);
    int closed = 0;
    long status = traverser.ClosureTraversal(faceuse, closed);
    if (status != 1000)
        GKBREP_FAIL(status);
    if (!closed)
        return 1000;

    GkShell* oldShell = faceuse->GetShell();
    GkRegion* oldRegion = oldShell ? oldShell->GetRegion() : nullptr;
    if (!oldShell || !oldRegion)
        GKBREP_FAIL(1006);
    GkTA<GkEdge*> wires(context);
    // The old shell's wire edges, in the B-rep's edge order, as the shell
    // lists them: the edge list read in place when it is sound, each edge
    // tested as the shell tests it; otherwise the shell lists them, as it
    // reports. The links are counted as the edges are tested, in one walk,
    // unless an edge without uses (of which the tests report) is met.
    GkBrep const* const wiresBrep = oldShell->GetBrep();
    GkOwningTopology const* const edgeList = wiresBrep ? wiresBrep->GetEdgeList() : nullptr;
    auto const wireOfShell = [&](GkEdge* edge) {
        GkEdgeuse* const primary = edge->GetPrimaryEdgeuse();
        if (primary && primary->IsShellEdgeuse() && primary->GetUser() == oldShell && edge->IsWire())
            wires.Add(edge);
    };
    int const walked = !wiresBrep ? 0 : !edgeList ? 1 : gktrav_EachListedUsed<GkEdge>(*edgeList, wireOfShell);
    if (walked != 1) {
        wires.ReSet();
        if (walked == 2)
            gktrav_EachOfSound<GkEdge>(edgeList, wireOfShell);
        else
            oldShell->GetWireEdges(wires);
    }
    GkTA<GkFaceuse*> recorded(context);
    oldShell->GetFaceuses(recorded);

    GkShell* shell = new (this) GkShell;
    GkRegion* region = nullptr;
    try {
        region = shell ? new (this) GkRegion : nullptr;
    } catch (...) {
        // The shell is in nothing yet.
        delete shell;
        throw;
    }
    if (!shell || !region) {
        delete shell;
        GKBREP_FAIL(1006);
    }
    shell->SetShellType(GK_TYPE_FACEUSE);
    region->PostInsert(shell);
    PostInsert(region);

    GkTA<GkFaceuse*> decided(context);
    status = traverser.FaceuseShellReplacement(faceuse, shell, decided);
    if (status != 1000)
        GKBREP_FAIL(status);
    GkFaceuse* mate = faceuse->GetOtherFaceuse();
    if (mate && mate->GetShell() != shell) {
        GkTA<GkFaceuse*> reached(context);
        mate->NewMark();
        for (unsigned long i = 0; i < decided.GetSize(); ++i)
            decided[i]->Mark();
        int unused = 0;
        status = traverser.FaceuseTraversal(mate, unused, &reached);
        if (status != 1000)
            GKBREP_FAIL(status);
        for (unsigned long i = 0; i < reached.GetSize(); ++i)
            decided.Add(reached[i]);
    }
    newShell = shell;
    newRegion = region;
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    oldRegion->Notify(GK_NOTIFY_SPLIT, oldRegion, region);

    if (oldRegion == m_pInfiniteRegion && findInfinite) {
        status = FindAndSetInfiniteRegion(shell);
        if (status != 1000)
            GKBREP_FAIL(status);
    }
    GkShell* inner = region == m_pInfiniteRegion ? oldShell : shell;
    GkShell* outer = inner == oldShell ? shell : oldShell;

    NewMark2();
    my_mark(decided);
    if (inner == oldShell) {
        GkTA<GkFaceuse*> rest(context);
        oldShell->GetFaceuses(rest);
        GkTA<GkFaceuse*> moved(context);
        for (unsigned long i = 0; i < rest.GetSize(); ++i) {
            if (rest[i]->IsMarked2() || rest[i]->GetShell() != oldShell)
                continue;
            moved.ReSet();
            status = traverser.FaceuseShellReplacement(rest[i], shell, moved);
            if (status != 1000)
                GKBREP_FAIL(status);
            my_mark(moved);
        }
    }
    NewMark2();
    my_mark(decided);
    // The inner shell's box, made when a group, wire or shell first needs it:
    // most splits leave none to place, and a box over every face of a large
    // shell on each split made sewing and booleans quadratic.
    GkExtent3d innerBox;
    int haveInnerBox = 0;
    auto innerBoxContains = [&](GkVector3d const& point) {
        if (!haveInnerBox) {
            GkTA<GkFaceuse*> members(context);
            inner->GetFaceuses(members);
            int first = 1;
            for (unsigned long i = 0; i < members.GetSize(); ++i) {
                GkExtent3d faceBox;
                if (members[i]->GetFace()->CalculateBoundingBox(faceBox) != 1000)
                    continue;
                if (first)
                    innerBox = faceBox;
                else
                    innerBox.Union(faceBox, innerBox);
                first = 0;
            }
            haveInnerBox = 1;
        }
        return innerBox.ContainsPoint3d(point, 0.0);
    };
    GkRegion* innerRegion = inner->GetRegion();
    GkVector3d const xAxis(1.0, 0.0, 0.0);

    // Faceuse groups of the old shell: inside or outside the closed volume.
    GkTA<GkEdgeuse*> uses(context);
    GkTA<GkFaceuse*> moved(context);
    for (unsigned long i = 0; i < recorded.GetSize(); ++i) {
        GkFaceuse* group = recorded[i];
        GkFaceuse* groupMate = group->GetOtherFaceuse();
        if (group->IsMarked2() || (groupMate && groupMate->IsMarked2()))
            continue;
        group->Mark2();
        if (groupMate)
            groupMate->Mark2();
        uses.ReSet();
        group->GetEdgeuses(uses);
        if (!uses.GetSize())
            GKBREP_FAIL(1001);
        GkEdge* edge = uses[0]->GetEdge();
        double d = 20.0 * std::fmin(edge->GetTolerance(), GetTolerance());
        double const t = edge->GetInterval().Evaluate(kClosureSample);
        int classified = 0;
        int outside = 0;
        GkRegion* found = nullptr;
        for (int attempt = 0; attempt < 10 && !classified && !outside; ++attempt) {
            GkVector3d point;
            GkVector3d binormal;
            int halved = 0;
            while (uses[0]->EvaluateBinormalStepOff(t, d, point, binormal, nullptr, nullptr, nullptr, nullptr) !=
                   1000) {
                d /= 2.0;
                halved = 1;
                if (d < 1e-12)
                    GKBREP_FAIL(1001);
            }
            EditSwitch off(this, 0);
            // Outside the inner shell's box the group cannot lie inside it.
            if (!innerBoxContains(point)) {
                outside = 1;
                break;
            }
            if (my_fire_inner(this, inner, outer, point, xAxis, found) == 1000) {
                classified = 1;
            } else {
                if (halved)
                    GKBREP_FAIL(1001);
                d *= 20.0;
            }
        }
        if (!classified && !outside)
            break; // ten failed rays: this group and the rest stay with the outer shell
        GkShell* target = !outside && found == innerRegion ? inner : outer;
        moved.ReSet();
        status = traverser.FaceuseShellReplacement(group, target, moved);
        if (status != 1000)
            GKBREP_FAIL(status);
        my_mark(moved);
    }

    // Wire edges of the old shell, group by group.
    NewMark2();
    GkTA<GkEdge*> group(context);
    for (unsigned long i = 0; i < wires.GetSize(); ++i) {
        if (wires[i]->IsMarked2())
            continue;
        status = traverser.CollectWireEdges(wires[i], group);
        if (status != 1000)
            GKBREP_FAIL(status);
        if (!group.GetSize())
            continue;
        GkVector3d point;
        status = group[0]->GetPrimaryEdgeuse()->NormalizedEvaluate(kClosureSample, 0, point, nullptr);
        if (status != 1000)
            GKBREP_FAIL(status);
        GkRegion* found = nullptr;
        {
            EditSwitch off(this, 0);
            if (innerBoxContains(point)) {
                status = my_fire_inner(this, inner, outer, point, xAxis, found);
                if (status != 1000)
                    GKBREP_FAIL(status);
            }
        }
        GkShell* target = found && found == innerRegion ? inner : outer;
        for (unsigned long k = 0; k < group.GetSize(); ++k) {
            GkEdgeuse* primary = group[k]->GetPrimaryEdgeuse();
            GkEdgeuse* primaryMate = primary ? primary->GetMate() : nullptr;
            if (primary)
                primary->SetUser(16013, target);
            if (primaryMate)
                primaryMate->SetUser(16013, target);
        }
    }

    // The other shells of the old region.
    GkTA<GkShell*> others(context);
    oldRegion->GetShells(others);
    GkVector3d diagonal(1.0, 1.0, 1.0);
    diagonal = (1.0 / diagonal.Length()) * diagonal;
    for (unsigned long i = 0; i < others.GetSize(); ++i) {
        GkShell* other = others[i];
        if (other == oldShell || other == shell)
            continue;
        GkVector3d point;
        int sampled = 1;
        if (other->IsFaceuseShell()) {
            GkFaceuse* first = other->GetFirstFaceuse();
            if (!first)
                GKBREP_FAIL(1006);
            uses.ReSet();
            first->GetEdgeuses(uses);
            if (uses.GetSize()) {
                GkEdge* edge = uses[0]->GetEdge();
                GkVector3d binormal;
                status = uses[0]->EvaluateBinormalStepOff(edge->GetInterval().Evaluate(kClosureSample),
                                                          20.0 * edge->GetTolerance(), point, binormal, nullptr,
                                                          nullptr, nullptr, nullptr);
                if (status != 1000)
                    GKBREP_FAIL(status);
            } else {
                GkTA<GkLoopuse*> loopuses(context);
                first->GetLoopuses(loopuses);
                if (!loopuses.GetSize() || !loopuses[0]->IsVertexLoopuse())
                    GKBREP_FAIL(1001);
                GkVertexuse* use = loopuses[0]->GetVertexuse();
                if (!use || !use->GetVertex())
                    GKBREP_FAIL(1001);
                point = use->GetVertex()->GetPoint();
            }
        } else if (other->IsWireShell()) {
            GkEdge* edge = other->GetWireEdge();
            if (!edge || !edge->GetPrimaryEdgeuse())
                GKBREP_FAIL(1006);
            status = edge->GetPrimaryEdgeuse()->NormalizedEvaluate(kClosureSample, 0, point, nullptr);
            if (status != 1000)
                GKBREP_FAIL(status);
        } else if (other->IsVertexShell()) {
            GkVertex* vertex = other->GetVertex();
            if (!vertex)
                GKBREP_FAIL(1006);
            point = vertex->GetPoint();
        } else {
            sampled = 0; // a shell of no known content stays with the outer shell
        }
        GkRegion* found = nullptr;
        if (sampled) {
            double const largest = std::fmax(std::fabs(point.x), std::fmax(std::fabs(point.y), std::fabs(point.z)));
            point = point + (1e-6 * (largest + 1.0)) * diagonal;
            EditSwitch off(this, 0);
            if (innerBoxContains(point)) {
                status = my_fire_inner(this, inner, outer, point, diagonal, found);
                if (status != 1000)
                    GKBREP_FAIL(status);
            }
        }
        GkRegion* target = found ? found : outer->GetRegion();
        if (target != other->GetRegion()) {
            oldRegion->Remove(other);
            target->PostInsert(other);
        }
    }
    return 1000;
}

long GkBrep::MakeManifold(GkTA<GkRegion*>* keep, int keepSeparating)
{
    EditSwitch on(this, 1);
    GkContext const& context = *GetContext();
    GkTA<GkRegion*> listed(context);
    if (keep) {
        for (unsigned long i = 0; i < keep->GetSize(); ++i)
            listed.Add((*keep)[i]);
    } else {
        GkTA<GkRegion*> all(context);
        GetRegions(all);
        for (unsigned long i = 0; i < all.GetSize(); ++i)
            if (all[i] != m_pInfiniteRegion)
                listed.Add(all[i]);
    }
    if (!listed.GetSize())
        return 1001;
    auto isListed = [&](GkRegion* region) {
        for (unsigned long i = 0; i < listed.GetSize(); ++i)
            if (listed[i] == region)
                return 1;
        return 0;
    };
    GkTA<GkFace*> faces(context);
    GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFaceuse* up = nullptr;
        GkFaceuse* down = nullptr;
        faces[i]->GetFaceuses(up, down);
        GkShell* a = up ? up->GetShell() : nullptr;
        GkShell* b = down ? down->GetShell() : nullptr;
        GkRegion* ra = a ? a->GetRegion() : nullptr;
        GkRegion* rb = b ? b->GetRegion() : nullptr;
        if (!ra || !rb)
            GKBREP_FAIL(1006);
        int const la = isListed(ra);
        int const lb = isListed(rb);
        int remove = ra == rb || la == lb;
        if (ra != rb && la && lb && keepSeparating)
            remove = 0;
        if (remove) {
            long status = DeleteFace(faces[i]);
            if (status != 1000)
                GKBREP_FAIL(status);
        }
    }
    GkTA<GkEdge*> edges(context);
    GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (!edges[i]->IsWire())
            continue;
        long status = DeleteEdge(edges[i]);
        if (status != 1000)
            GKBREP_FAIL(status);
    }
    GkTA<GkVertex*> vertices(context);
    GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        if (!vertices[i]->IsShellVertex())
            continue;
        long status = DeleteVertex(vertices[i]);
        if (status != 1000)
            GKBREP_FAIL(status);
    }
    GkTA<GkRegion*> regions(context);
    GetRegions(regions);
    for (unsigned long i = 0; i < regions.GetSize(); ++i)
        regions[i]->SetIsVoid(regions[i] == m_pInfiniteRegion ? 1 : 0);
    return 1000;
}

// ---- the scope keeping a closed face's outer side -----------------------------

namespace {
thread_local GkClosedFaceSideScope* t_closedFaceSideScopes = nullptr; // the innermost live scope
} // namespace

GkClosedFaceSideScope::GkClosedFaceSideScope(int silentOnly)
    : m_pOuter(t_closedFaceSideScopes), m_bSilentOnly(silentOnly)
{
    t_closedFaceSideScopes = this;
}

GkClosedFaceSideScope::~GkClosedFaceSideScope()
{
    t_closedFaceSideScopes = m_pOuter;
    // A kept answer is checked against all it was read from before it is
    // read back, so it holds wherever it is read; one whose reading said
    // nothing is the answer reading it again would give, word for word.
    if (m_pOuter && m_Answer.known && m_Answer.silent)
        m_pOuter->m_Answer = std::move(m_Answer);
}

GkClosedFaceSideScope::Answer* GkClosedFaceSideScope::Current(int* silentOnly)
{
    if (silentOnly)
        *silentOnly = t_closedFaceSideScopes ? t_closedFaceSideScopes->m_bSilentOnly : 0;
    return t_closedFaceSideScopes ? &t_closedFaceSideScopes->m_Answer : nullptr;
}

// ---- the scope keeping a surface normal ---------------------------------------

namespace {
thread_local GkSurfaceNormalScope* t_surfaceNormalScopes = nullptr; // the innermost live scope
} // namespace

GkSurfaceNormalScope::GkSurfaceNormalScope() : m_pOuter(t_surfaceNormalScopes)
{
    t_surfaceNormalScopes = this;
}

GkSurfaceNormalScope::~GkSurfaceNormalScope()
{
    t_surfaceNormalScopes = m_pOuter;
}

namespace {
// The record a B-spline surface holds now, without building a due one:
// evaluating builds it, with its reports, and a lookup must not do so ahead.
struct MyHeldRecord : GkBSplineSurface {
    static void const* Of(GkSurface const* surface)
    {
        if (!surface || !surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE) || surface->IsKindOf(GK_TYPE_PLANE))
            return nullptr;
        return static_cast<GkBSplineSurface const*>(surface)->*(&MyHeldRecord::m_pRecord);
    }
};
} // namespace

long GkSurfaceNormalScope::EvaluateNormal(GkSurface const* surface, GkVector2d const& uv, int sideU, int sideV,
                                          GkVector3d& normal, int keep)
{
    GkSurfaceNormalScope* const scope = t_surfaceNormalScopes;
    if (!scope)
        return surface->EvaluateNormal(uv, sideU, sideV, normal);
    if (scope->m_bKnown && scope->m_iSideU == sideU && scope->m_iSideV == sideV && scope->m_sUV.x == uv.x &&
        scope->m_sUV.y == uv.y && std::signbit(scope->m_sUV.x) == std::signbit(uv.x) &&
        std::signbit(scope->m_sUV.y) == std::signbit(uv.y) &&
        my_same_evaluation(surface, MyHeldRecord::Of(surface), scope->m_vEvaluation)) {
        normal = scope->m_sNormal;
        return 1000;
    }
    if (!keep)
        return surface->EvaluateNormal(uv, sideU, sideV, normal);
    unsigned long const reports = gkos_ReportCount();
    long const status = surface->EvaluateNormal(uv, sideU, sideV, normal);
    scope->m_bKnown = 0;
    if (status != 1000 || gkos_ReportCount() != reports)
        return status;
    if (my_keep_evaluation(surface, MyHeldRecord::Of(surface), scope->m_vEvaluation)) {
        scope->m_bKnown = 1;
        scope->m_sUV = uv;
        scope->m_iSideU = sideU;
        scope->m_iSideV = sideV;
        scope->m_sNormal = normal;
    }
    return status;
}
