// The plain tessellation callback (model-space points) and the smoothing of
// a meshed face.

#include "GkTess.h"
#include "GkTessInternal.h"

#include "GkAttribute.h"
#include "GkFace.h"
#include "GkPoly.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

// Supplies the base answers of the tessellation callback, smooths a meshed face and links polygon
// edges to vertexuses. The callback treats its points as model-space points already, so lengths
// are straight distances, nothing is snapped to a grid and no edge is too long. Smoothing moves
// corners in (u, v) first and evaluates their surface points only after the last sweep. The links
// are kept in attribute 310 of the polygon edge, which is made when a vertexuse is first set and
// merely looked up when one is read.
#define GK_TESS_REPORT(code) gkos_ErrorMessage((long)(code), "GkTess", __LINE__, (unsigned short const*)0)

GkVector3d GkTessCallback::Get3DPoint(const GkVector3d& point) const
{
    return point;
}

double GkTessCallback::Get3DLength(const GkVector3d& a, const GkVector3d& b)
{
    return Get3DPoint(a).DistanceBetween(Get3DPoint(b));
}

GkVector3d GkTessCallback::GetNormal(GkPolyFace* face) const
{
    // Without a face the z axis stands in, so the caller still gets a unit vector.
    return face ? face->GetNormal(1, 0) : GkVector3d(0, 0, 1);
}

long GkTessCallback::GetAge(GkPolyEdge*) const
{
    return 0;
}

// The direction is not normalized here: d is the true distance moved only when direction has
// length 1.
GkVector3d GkTessCallback::PointAt3DDistInUV(const GkVector3d& origin, const GkVector3d& direction, double d)
{
    return origin + d * direction;
}

long GkTessCallback::GetInitialAge(GkPolyEdge*) const
{
    return 0;
}

int GkTessCallback::IsEdgeShortEnough(const GkVector3d&, const GkVector3d&, double)
{
    return 1;
}

// The proposed point is accepted unchanged and marked as off the grid; the other points play no
// part.
long GkTessCallback::Tweak(const GkVector3d&, const GkVector3d& proposed, const GkVector3d&, const GkVector3d&,
                           GkTessGridPoint& grid)
{
    grid.m_point = proposed;
    grid.m_bOnGrid = 0;
    return 1000;
}

long GkTessCallback::TweakQuad(const GkVector3d&, const GkTessGridPoint& gridA, const GkVector3d&,
                               const GkTessGridPoint& gridB, double, double, GkVector3d& newA, GkVector3d& newB)
{
    newA = gridA.m_point;
    newB = gridB.m_point;
    return 1000;
}

// Halves the distance until the edge from origin is short enough or the distance falls below a
// hundredth of reference. That limit is tested after the point is made, so the result may lie
// below it and still be too long: with reference 100 and start 8, an edge that never passes is
// tried at 8, 4, 2, 1 and 0.5, and the point at 0.5 is returned. distance always matches the
// returned point.
GkVector3d GkTessCallback::EdgeChopping(double reference, double start, double factor, const GkVector3d& origin,
                                        const GkVector3d& direction, double& distance)
{
    distance = start;
    for (;;) {
        GkVector3d p = PointAt3DDistInUV(origin, direction, distance);
        if (IsEdgeShortEnough(origin, p, factor) || distance < reference / 100.0)
            return p;
        distance /= 2.0;
    }
}

GkVector3d GkTessCallback::FindPointNear(const GkVector3d& point, unsigned long& u, unsigned long& v)
{
    u = 0;
    v = 0;
    return point;
}

// ---- smoothing -------------------------------------------------------------------------

namespace {

// The fan of a corner: its triangles as (next, previous) neighbour pairs,
// counterclockwise about it. Area centroid, total, smallest and largest
// triangle area of the fan seen from c.
void my_fan_properties(const GkVector2d& c, const std::vector<std::pair<GkVector2d, GkVector2d>>& fan,
                       GkVector2d& centroid, double& area, double& smallest, double& largest)
{
    // The extremes start beyond any expected area so that the first triangle replaces both; an
    // empty fan would leave them as they are.
    area = 0.0;
    smallest = 1e20;
    largest = -1e20;
    double cu = 0.0, cv = 0.0;
    for (const auto& t : fan) {
        const double au = t.first.x - c.x, av = t.first.y - c.y, bu = t.second.x - c.x, bv = t.second.y - c.y;
        const double cross = au * bv - bu * av;
        // A triangle's centroid lies (a + b) / 3 from c and its area is cross / 2, hence the
        // division by 6 * area below. For c = (0, 0) and neighbours (1, 0) and (0, 1), cross is 1,
        // area 0.5 and the centroid's u is 1 / 3.
        cu += (au + bu) * cross;
        cv += (av + bv) * cross;
        const double a = cross / 2.0;
        area += a;
        smallest = a < smallest ? a : smallest;
        largest = a > largest ? a : largest;
    }
    centroid = area != 0.0 ? GkVector2d(cu / (6.0 * area) + c.x, cv / (6.0 * area) + c.y) : c;
}

} // namespace

// Each sweep visits the corners in order and moves them in place, so later corners already see the
// new positions of earlier ones. Zero iterations leave the mesh untouched and count as success.
long GkTess::SmoothPolygons(GkFace* face, GkTessFaceMesh& mesh)
{
    const unsigned long n = m_smoothingData.m_lIterations;
    const double f = m_smoothingData.m_dFactor, t = m_smoothingData.m_dRatioLimit;
    if (n == 0)
        return 1000;
    const size_t corners = mesh.m_uv.size();
    std::vector<std::vector<size_t>> around(corners);
    for (size_t k = 0; k + 2 < mesh.m_triangles.size(); k += 3)
        for (int j = 0; j < 3; ++j)
            around[mesh.m_triangles[k + j]].push_back(k);
    // A face meshed clockwise in (u, v) has its fans turned the other way.
    double total = 0.0;
    // Sums twice the signed area of all triangles; only its sign is used.
    for (size_t k = 0; k + 2 < mesh.m_triangles.size(); k += 3) {
        const GkVector2d &a = mesh.m_uv[mesh.m_triangles[k]], &b = mesh.m_uv[mesh.m_triangles[k + 1]],
                         &c = mesh.m_uv[mesh.m_triangles[k + 2]];
        total += (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    }
    const int clockwise = total < 0.0;
    std::vector<int> moved(corners, 0);
    std::vector<std::pair<GkVector2d, GkVector2d>> fan;
    for (unsigned long sweep = 0; sweep < n; ++sweep) {
        for (size_t v = 0; v < corners; ++v) {
            // Corners flagged as boundary stay fixed, and a corner that no triangle uses has no
            // fan.
            if (mesh.m_boundary[v] || around[v].empty())
                continue;
            fan.clear();
            for (size_t k : around[v]) {
                int j = 0;
                // Ends within the triangle, because around[v] lists only triangles that have v as
                // a corner.
                while (mesh.m_triangles[k + j] != v)
                    ++j;
                const GkVector2d& next = mesh.m_uv[mesh.m_triangles[k + (j + 1) % 3]];
                const GkVector2d& previous = mesh.m_uv[mesh.m_triangles[k + (j + 2) % 3]];
                fan.push_back(clockwise ? std::make_pair(previous, next) : std::make_pair(next, previous));
            }
            const GkVector2d P = mesh.m_uv[v];
            GkVector2d G;
            double area = 0.0, s = 0.0, l = 0.0;
            my_fan_properties(P, fan, G, area, s, l);
            // One inverted triangle ends the smoothing of the face: its mesh
            // stays as the sweeps so far left it.
            if (s < 0.0) {
                GK_TESS_REPORT(1001);
                return 1001;
            }
            // A degenerate fan has no centroid to move towards.
            if (!(area > 0.0) || !(s > 0.0))
                continue;
            // A fan that is already even enough is left alone. With a limit of 3, areas 2 and 1
            // give a ratio of 2 and are skipped, while 4 and 1 go on. The test above has ruled out
            // dividing by zero.
            if (t > l / s)
                continue;
            if (m_smoothingData.m_lMethod != 1) {
                GK_TESS_REPORT(1001);
                return 1001;
            }
            // Goes the fraction f of the way to the centroid: 0 stays at P, 1 lands on it.
            const GkVector2d Q(P.x + f * (G.x - P.x), P.y + f * (G.y - P.y));
            GkVector2d G2;
            double area2 = 0.0, s2 = 0.0, l2 = 0.0;
            my_fan_properties(Q, fan, G2, area2, s2, l2);
            // A move that would shrink the smallest triangle is dropped. As s is positive here, an
            // accepted move cannot turn a triangle of the fan over.
            if (s > s2)
                continue;
            mesh.m_uv[v] = Q;
            moved[v] = 1;
        }
    }
    GkSurface* surface = face ? face->GetSurface() : nullptr;
    for (size_t v = 0; surface && v < corners; ++v) {
        if (!moved[v])
            continue;
        long status = surface->EvaluatePoint(mesh.m_uv[v], mesh.m_points[v]);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// ---- attribute 310 ------------------------------------------------------------------------

namespace {

// The list of users of a link attribute, which its classes keep to
// themselves.
struct my_LinkUsers : GkPolyToEUVUAttr {
    static GkTA<GkAObject*>& Of(GkPolyToEUVUAttr* link) { return link->*(&my_LinkUsers::m_Users); }
};

} // namespace

// Makes the attribute and a one-entry list of users in a single block, the entry directly behind
// the attribute.
GkPolyToEUVUAttr* gktess_NewEdgeLink(const GkContext& context)
{
    static_assert(sizeof(GkPolyToEUVUAttr) % alignof(GkAObject*) == 0, "the list's room follows the attribute");
    void* block = GkObject::operator new(sizeof(GkPolyToEUVUAttr) + sizeof(GkAObject*), context);
    GkPolyToEUVUAttr* link = ::new (block) GkPolyToEUVUAttr(310, (GkAttributeBehaviorType)0);
    // The list as the attribute's constructor left it (empty, bound to the
    // attribute's context), now in the room after the attribute, which a
    // list never frees.
    GkTA<GkAObject*>& users = my_LinkUsers::Of(link);
    // Read before the list is destroyed, because the rebuilt list has to be given the same context
    // again.
    GkContext const* const bound = users.GetContext();
    users.~GkTA<GkAObject*>();
    GkAObject** room = reinterpret_cast<GkAObject**>(static_cast<char*>(block) + sizeof(GkPolyToEUVUAttr));
    ::new (&users) GkTA<GkAObject*>(1, room, 0);
    users.SetContext(bound);
    return link;
}

// The copy refers to the same edgeuse and vertexuse; the list of users is not carried over.
GkAttribute* GkPolyToEUVUAttr::MakeCopy(GkContext const& context) const
{
    GkPolyToEUVUAttr* copy = new (context) GkPolyToEUVUAttr(GetAttributeID(), GetBehavior());
    copy->m_pEdgeuse = m_pEdgeuse;
    copy->m_pVertexuse = m_pVertexuse;
    return copy;
}

void GkTess::SetPolyEdgeVU(GkPolyEdge* edge, GkVertexuse* vertexuse)
{
    if (!edge) {
        GK_TESS_REPORT(1001);
        return;
    }
    GkPolyToEUVUAttr* link = static_cast<GkPolyToEUVUAttr*>(edge->FindAttribute(310));
    if (!link) {
        // The link is made in the edge's own context, with the tessellator's as fallback for an
        // edge that has none.
        const GkContext* context = edge->GetContext() ? edge->GetContext() : m_pContext;
        link = gktess_NewEdgeLink(*context);
        edge->AddAttribute(link);
    }
    // Only the vertexuse changes; an edgeuse held by the same attribute stays. A null vertexuse
    // clears the entry but keeps the attribute.
    link->m_pVertexuse = vertexuse;
}

GkVertexuse* GkTess::GetPolyEdgeVU(GkPolyEdge* edge) const
{
    if (!edge) {
        GK_TESS_REPORT(1001);
        return nullptr;
    }
    GkPolyToEUVUAttr* link = static_cast<GkPolyToEUVUAttr*>(edge->FindAttribute(310));
    // Null means either no link or a link without a vertexuse; neither is reported as an error.
    return link ? link->m_pVertexuse : nullptr;
}
