// Neutral meshes (polygon facets over a topology store with optional vertex
// normals and texture coordinates) and the facet orientation tools.

#define QX_COLLECTION_SOURCE "QxSpxMesh"
#include "QxSpxCollectionInternal.h"
#include "QxTopology.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "spx/geom.h"

// Marks a texture coordinate that was never set. SetTextureCoordinate pads with it and
// GetTextureCoordinate returns it beyond the end of the list, so a vertex skipped and a vertex
// never reached look the same to the caller.
static double const s_noTexture = 1e50;

// ===========================================================================
// Meshes
// ===========================================================================

QxSpxMesh::QxSpxMesh(QxSpxSolidComponents const& components) : p_components(components) {}

// The mesh owns its facets. p_facets holds plain pointers that AddFacet released into it, so
// nothing else deletes them.
QxSpxMesh::~QxSpxMesh()
{
    for (QxSpxMeshFacet** it = p_facets.begin(); it != p_facets.end(); ++it)
        delete *it;
}

// Hands on the first list state that is not 1000. The facet indices are not compared with the
// store here; a bad one shows up later, as in GetMinMaxBox.
long QxSpxMesh::IsOkay() const
{
    QX_CHECK(QxFOIsOkay(p_facets));
    QX_CHECK(QxFOIsOkay(p_normals));
    QX_CHECK(QxFOIsOkay(p_texture));
    return 1000;
}

int QxSpxMesh::GetMajorType() const
{
    return 15;
}

// The typed overload sets its output to null before anything can fail, so copy is null on failure
// and the status can be passed on after the assignment.
long QxSpxMesh::MakeCopy(QxSpxObject*& copy) const
{
    QxSpxMesh* typed = nullptr;
    long status = MakeCopy(typed);
    copy = typed;
    return status;
}

// The copy starts on the same component store as this mesh, and its facets carry over their index
// lists, so no vertex is searched for by position. Transform gives a mesh a store of its own
// before moving anything, which is what lets the two share until then.
long QxSpxMesh::MakeCopy(QxSpxMesh*& copy) const
{
    copy = nullptr;
    QxStdAutoPtr<QxSpxMesh> made(new QxSpxMesh(p_components));
    if (!made.get())
        return QX_FAIL(1002);
    // Going through AddFacet gives the copy new facet objects; sharing the pointers would have
    // both destructors delete them.
    for (QxSpxMeshFacet* const* it = p_facets.begin(); it != p_facets.end(); ++it)
        QX_CHECK(made->AddFacet((*it)->p_vertices));
    made->p_normals = p_normals;
    QX_CHECK(QxFOIsOkay(made->p_normals));
    made->p_texture = p_texture;
    QX_CHECK(QxFOIsOkay(made->p_texture));
    QX_CHECK(made->MimicAttributes(this));
    copy = made.release();
    return 1000;
}

long QxSpxMesh::GetMinMaxBox(minmaxbox& box) const
{
    // Every facet vertex in facet order; an index naming no store vertex gives
    // 1006 (facets are not validated when added). An empty mesh has the zero box
    // (a box left as the caller had it would be garbage).
    bool first = true;
    minmaxbox made;
    for (QxSpxMeshFacet* const* it = p_facets.begin(); it != p_facets.end(); ++it)
        for (unsigned int const* v = (*it)->p_vertices.begin(); v != (*it)->p_vertices.end(); ++v) {
            point position;
            QX_CHECK(p_components.GetVertex(*v, position));
            // The first vertex sets all six limits and the later ones widen them. Starting from
            // zeros would pull the origin into the box: x values 5 and 7 must give 5 to 7, not 0
            // to 7.
            if (first)
                SetBoxToPoint(position, made);
            else
                AddPointToBox(position, made);
            first = false;
        }
    if (first)
        made.xmin = made.xmax = made.ymin = made.ymax = made.zmin = made.zmax = 0.0;
    // Stored last, so a failing vertex lookup leaves the caller's box unchanged.
    box = made;
    return 1000;
}

long QxSpxMesh::Transform(rmatrix const* matrix)
{
    // Other objects sharing the store keep their geometry.
    QxSpxSolidComponents own(p_components);
    // The order matters: own is separated from the shared store, the mesh is switched to it, and
    // the vertices move after that. Transforming p_components first would move the vertices of the
    // other sharers as well.
    QX_CHECK(own.MakeOwnCopy());
    QX_CHECK(ResetComponents(own));
    QX_CHECK(p_components.Transform(matrix));
    // Normals turn as directions, without the translation, and are not brought back to unit
    // length. With a scale of 2, held as 0.5 in the matrix corner, a unit normal comes out with
    // length 2. Zero padding entries stay zero.
    for (point* it = p_normals.begin(); it != p_normals.end(); ++it)
        TransformVector(matrix, *it);
    return 1000;
}

// The facets keep their indices, which from now on refer to the new store, so its vertices must
// have the same numbering.
long QxSpxMesh::ResetComponents(QxSpxSolidComponents const& components)
{
    p_components = components;
    return 1000;
}

// Turns points into store indices and passes them to the index overload. With a tolerance, a
// corner close to an existing vertex gets that vertex's index, which is how neighbouring facets
// come to share vertices. Vertices added before a failure stay in the store.
long QxSpxMesh::AddFacet(QxStdVector<point> const& points, double tolerance)
{
    QX_CHECK(QxFOIsOkay(points));
    QxStdVector<unsigned int> indices;
    for (point const* it = points.begin(); it != points.end(); ++it) {
        std::uint32_t index = 0;
        QX_CHECK(p_components.FindOrAddVertex(*it, tolerance, index));
        indices.push_back(index);
        QX_CHECK(QxFOIsOkay(indices));
    }
    return AddFacet(indices);
}

// Takes the list as it is: neither the number of indices nor their range is tested here.
long QxSpxMesh::AddFacet(QxStdVector<unsigned int> const& indices)
{
    QxStdAutoPtr<QxSpxMeshFacet> facet(new QxSpxMeshFacet);
    if (!facet.get())
        return QX_FAIL(1002);
    facet->p_vertices = indices;
    QX_CHECK(QxFOIsOkay(facet->p_vertices));
    // The facet is released only once the list is known to have taken it; until then the auto
    // pointer still holds it for the failing return.
    p_facets.push_back(facet.get());
    QX_CHECK(QxFOIsOkay(p_facets));
    facet.release();
    return 1000;
}

// A list set beyond its end first grows to the larger of vertex + 1 and the
// store's vertex count.
// The largest index has no size (1001).
static long GrownSize(unsigned int vertex, QxSpxSolidComponents const& store, std::uint32_t& size)
{
    // The largest index plus one would wrap to 0, and the list would then be too short for the
    // write that follows.
    if (vertex >= std::numeric_limits<std::uint32_t>::max())
        return QX_FAIL(1001);
    // In a store of 10 vertices, vertex 2 gives size 10 and vertex 12 gives size 13. Growing to
    // the store's count at once means the entries for its other vertices need no further padding.
    std::uint32_t const wanted = static_cast<std::uint32_t>(vertex) + 1u;
    size = wanted > store.GetNumberVertices() ? wanted : store.GetNumberVertices();
    return 1000;
}

// Skipped vertices are padded with zero vectors, the same value GetVertexNormal gives beyond the
// end. The index may lie past the store's vertices, since normals can be set before the vertices
// exist.
long QxSpxMesh::SetVertexNormal(unsigned int vertex, point const& normal)
{
    QX_CHECK(QxFOIsOkay(p_normals));
    if (vertex >= p_normals.size()) {
        std::uint32_t target = 0;
        QX_CHECK(GrownSize(vertex, p_components, target));
        while (p_normals.size() < target) {
            p_normals.push_back(QxMakeVector(0.0, 0.0, 0.0));
            QX_CHECK(QxFOIsOkay(p_normals));
        }
    }
    // In range in both cases: after growth the list holds at least vertex + 1 entries.
    p_normals[vertex] = normal;
    return 1000;
}

// Has no status to return, so a failed list and an index beyond the end both read as the zero
// vector.
point QxSpxMesh::GetVertexNormal(unsigned int vertex) const
{
    if (QxFOIsOkay(p_normals) != 1000 || vertex >= p_normals.size())
        return QxMakeVector(0.0, 0.0, 0.0);
    return p_normals[vertex];
}

// Works like SetVertexNormal, with s_noTexture in both halves of the padding, because 0, 0 would
// be a valid coordinate.
long QxSpxMesh::SetTextureCoordinate(unsigned int vertex, double u, double v)
{
    QX_CHECK(QxFOIsOkay(p_texture));
    if (vertex >= p_texture.size()) {
        std::uint32_t target = 0;
        QX_CHECK(GrownSize(vertex, p_components, target));
        while (p_texture.size() < target) {
            p_texture.push_back(QxStdPair<double, double>(s_noTexture, s_noTexture));
            QX_CHECK(QxFOIsOkay(p_texture));
        }
    }
    p_texture[vertex] = QxStdPair<double, double>(u, v);
    return 1000;
}

// The pair travels in x and y of a point whose z is 0. A failed list reads as unset.
point QxSpxMesh::GetTextureCoordinate(unsigned int vertex) const
{
    if (QxFOIsOkay(p_texture) != 1000 || vertex >= p_texture.size())
        return QxMakePoint(s_noTexture, s_noTexture, 0.0);
    return QxMakePoint(p_texture[vertex].first, p_texture[vertex].second, 0.0);
}

// ===========================================================================
// Facet orientation
// ===========================================================================

void QxFacet::SwitchOrientation()
{
    // Exchanging corners 0 and 2 runs each side the other way: (4, 7, 9) becomes (9, 7, 4), so
    // side 4 to 7 is now run from 7 to 4. p_edges is not exchanged with it, so orientation has to
    // be settled before MakeShell fills those codes.
    std::uint32_t const first = p_vertices[0];
    p_vertices[0] = p_vertices[2];
    p_vertices[2] = first;
}

// The first other facet holding both a and b; agrees when it runs the shared
// side from b to a (the opposite way of a facet running it from a to b).
static long FindNeighbor(QxFacet* facet, QxStdVector<QxFacet*> const& facets, unsigned int a, unsigned int b,
                         QxFacet*& neighbour, bool& agrees)
{
    neighbour = nullptr;
    agrees = false;
    for (QxFacet* const* it = facets.begin(); it != facets.end(); ++it) {
        QxFacet* other = *it;
        if (other == facet)
            continue;
        int at = -1, bt = -1;
        for (int k = 0; k < 3; ++k) {
            if (other->p_vertices[k] == a)
                at = k;
            if (other->p_vertices[k] == b)
                bt = k;
        }
        if (at < 0 || bt < 0)
            continue;
        neighbour = other;
        // For side 4 to 7, a facet (7, 4, 9) has bt 0 and at 1, so it runs 7 to 4 and agrees. A
        // facet (4, 7, 2) has bt 1 and at 0; 2 is not 0, so it runs the side the same way and must
        // be turned.
        agrees = (bt + 1) % 3 == at;
        return 1000;
    }
    // A side with no other facet is not an error; callers test the neighbour pointer.
    return 1000;
}

// Settles a facet once, turning it if asked, and queues it for a visit. A settled facet that is
// asked to turn means two paths demand opposite orientations, as on a Moebius strip, and gives
// 1001.
static long PinDownOrientation(QxFacet* facet, bool keep, QxStdVector<QxFacet*>& stack)
{
    if (facet->p_settled)
        return keep ? 1000 : QX_FAIL(1001);
    // Turned before it is queued, so that the visit reads its sides in their final direction.
    if (!keep)
        facet->SwitchOrientation();
    facet->p_settled = true;
    stack.push_back(facet);
    return QxFOIsOkay(stack);
}

// Spreads the orientation of facets[0], which is kept, across shared sides to the rest. p_settled
// is read but not cleared here, so it must be false in each facet on entry. Facets turned before a
// failure stay turned.
long QxFacetTools::MakeOrientationsAgree(QxStdVector<QxFacet*>& facets)
{
    QX_CHECK(QxFOIsOkay(facets));
    if (facets.size() == 0)
        return QX_FAIL(qx_assert2(false, QX_COLLECTION_SOURCE, __LINE__, 1005));
    QxStdVector<QxFacet*> stack;
    QX_CHECK(PinDownOrientation(facets[0], true, stack));
    while (stack.size() != 0) {
        QxFacet* facet = stack[stack.size() - 1];
        stack.pop_back();
        for (int k = 0; k < 3; ++k) {
            QxFacet* neighbour = nullptr;
            bool agrees = false;
            QX_CHECK(FindNeighbor(facet, facets, facet->p_vertices[k], facet->p_vertices[(k + 1) % 3], neighbour,
                                  agrees));
            if (neighbour)
                QX_CHECK(PinDownOrientation(neighbour, agrees, stack));
        }
    }
    // A facet left unsettled shares no chain of sides with facets[0], so its orientation relative
    // to it is unknown. Two separate pieces in one list therefore fail.
    for (QxFacet* const* it = facets.begin(); it != facets.end(); ++it)
        if (!(*it)->p_settled)
            return QX_FAIL(1001);
    return 1000;
}

// The corner with the least x (the lower corner number on a tie) and the
// absolute slope |dx / dy| from the midpoint of the other two corners to it.
// Mended: 0/0 gives 0 and x/0 gives infinity (the quotient was NaN or
// signed), so the choice among tied facets is always defined.
static long GetLeastXAndSlope(QxSpxSolidComponents& store, QxFacet const* facet, double& leastX, double& slope)
{
    point corners[3];
    for (int k = 0; k < 3; ++k)
        QX_CHECK(store.GetVertex(facet->p_vertices[k], corners[k]));
    int least = 0;
    for (int k = 1; k < 3; ++k)
        if (corners[k].x < corners[least].x)
            least = k;
    // With the least corner at (0, 0) and the others at (2, 1) and (2, 3), the midpoint is (2, 2),
    // dx and dy are both 2 and the slope is 1. z plays no part.
    point const& a = corners[(least + 1) % 3];
    point const& b = corners[(least + 2) % 3];
    double const dx = std::fabs(corners[least].x - 0.5 * (a.x + b.x));
    double const dy = std::fabs(corners[least].y - 0.5 * (a.y + b.y));
    leastX = corners[least].x;
    if (dy == 0.0)
        slope = dx == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    else
        slope = dx / dy;
    return 1000;
}

// Judges a closed set by the facet that reaches the least x, where the outside lies towards lower
// x: the orientation is correct if that facet's normal points that way. One facet speaks for the
// rest, so they must already agree, as MakeOrientationsAgree leaves them.
long QxFacetTools::IsOrientationCorrect(QxSpxSolidComponents& components, QxStdVector<QxFacet*>& facets,
                                        bool& correct)
{
    correct = false;
    QX_CHECK(QxFOIsOkay(facets));
    if (facets.size() == 0)
        return QX_FAIL(qx_assert2(false, QX_COLLECTION_SOURCE, __LINE__, 1005));
    QxFacet const* chosen = nullptr;
    double bestX = 0.0, bestSlope = 0.0;
    for (QxFacet* const* it = facets.begin(); it != facets.end(); ++it) {
        double leastX = 0.0, slope = 0.0;
        QX_CHECK(GetLeastXAndSlope(components, *it, leastX, slope));
        // Several facets usually share the corner with the least x. The smaller slope picks the
        // one leaving it most nearly along y, and a full tie keeps the earlier facet.
        if (!chosen || leastX < bestX || (leastX == bestX && slope < bestSlope)) {
            chosen = *it;
            bestX = leastX;
            bestSlope = slope;
        }
    }
    point a, b, c;
    QX_CHECK(components.GetVertex(chosen->p_vertices[0], a));
    QX_CHECK(components.GetVertex(chosen->p_vertices[1], b));
    QX_CHECK(components.GetVertex(chosen->p_vertices[2], c));
    point ab = QxMakeVector(b.x - a.x, b.y - a.y, b.z - a.z);
    point ac = QxMakeVector(c.x - a.x, c.y - a.y, c.z - a.z);
    point cross;
    G_veccro(ab, ac, &cross);
    // Corners (0,0,0), (0,0,1), (0,1,0) give the cross product (-1, 0, 0), which is correct. A
    // cross product with x exactly 0 counts as not correct.
    correct = cross.x < 0.0;
    return 1000;
}

// The neighbour across side a -> b, looked for among the range first (mended:
// a facet outside the range sharing the side was found first, so the range's
// own neighbour never got the edge and the shell was left open), then among
// all facets.
static long FindRangeNeighbor(QxFacet* facet, QxStdVector<QxFacet*> const& range, QxStdVector<QxFacet*> const& all,
                              unsigned int a, unsigned int b, QxFacet*& neighbour, bool& agrees)
{
    QX_CHECK(FindNeighbor(facet, range, a, b, neighbour, agrees));
    if (neighbour)
        return 1000;
    return FindNeighbor(facet, all, a, b, neighbour, agrees);
}

// Makes one planar face with a three-edge loop for each facet from first up to but not including
// end. The first facet to reach a side creates its edge and leaves a code in the neighbour's
// p_edges, so the neighbour reuses the edge in reverse. What was added to components before a
// failure stays there.
long QxFacetTools::MakeShell(QxSpxSolidComponents& components, QxStdVector<QxFacet*>& facets, unsigned int first,
                             unsigned int end, QxSpxShell*& shell)
{
    shell = nullptr;
    QX_CHECK(QxFOIsOkay(facets));
    if (first > end || end > facets.size())
        return QX_FAIL(1001);
    QxStdVector<QxFacet*> range;
    for (unsigned int i = first; i < end; ++i) {
        QxFacet* facet = facets[i];
        // 0 means no edge yet. Codes left from an earlier call would name edges made for another
        // shell.
        for (int k = 0; k < 3; ++k)
            facet->p_edges[k] = 0;
        range.push_back(facet);
        QX_CHECK(QxFOIsOkay(range));
    }
    QxStdVector<QxSpxFaceUse> faces;
    for (QxFacet* const* it = range.begin(); it != range.end(); ++it) {
        QxFacet* facet = *it;
        std::uint32_t loop = 0;
        QX_CHECK(components.AddLoop(loop));
        for (int k = 0; k < 3; ++k) {
            std::uint32_t const a = facet->p_vertices[k];
            std::uint32_t const b = facet->p_vertices[(k + 1) % 3];
            // A positive code n is edge n - 1 run forwards, a negative one is the complement of an
            // edge run backwards. Edge 0 backwards is -1 and so stays distinct from 0, no edge;
            // edge 5 backwards is -6, and ~(-6) is 5 again.
            std::int32_t const code = facet->p_edges[k];
            std::uint32_t edge = 0;
            bool sense = true;
            if (code != 0) {
                sense = code > 0;
                edge = sense ? static_cast<std::uint32_t>(code - 1) : static_cast<std::uint32_t>(~code);
                QxSpxSolidEdge const* record = components.GetEdge(edge);
                if (!record)
                    return QX_FAIL(1006);
                // Read in its sense, the reused edge must lead from a to b; otherwise the loop
                // would not close.
                std::uint32_t const start = sense ? record->p_start_vertex : record->p_end_vertex;
                std::uint32_t const stop = sense ? record->p_end_vertex : record->p_start_vertex;
                if (start != a)
                    return QX_ASSERT_FAIL();
                if (stop != b)
                    return QX_ASSERT_FAIL();
            } else {
                QX_CHECK(components.AddStraightEdge(a, b, 0.0, edge));
                // The complement stored below must fit a signed 32-bit code.
                if (edge >= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
                    return QX_FAIL(1001);
                QxFacet* neighbour = nullptr;
                bool agrees = false;
                QX_CHECK(FindRangeNeighbor(facet, range, facets, a, b, neighbour, agrees));
                if (neighbour) {
                    // A neighbour running the side the same way could not use the edge in reverse,
                    // so the facets have to be made to agree beforehand.
                    if (!agrees)
                        return QX_FAIL(1001);
                    // The neighbour runs the side from b to a, so the side to mark is the one that
                    // starts at b. For side 4 to 7 on edge 5, neighbour (7, 4, 9) gets -6 in
                    // p_edges[0].
                    for (int j = 0; j < 3; ++j)
                        if (neighbour->p_vertices[j] == b)
                            neighbour->p_edges[j] = ~static_cast<std::int32_t>(edge);
                }
            }
            QX_CHECK(components.AddLoopEdge(loop, true, edge, sense));
        }
        point corners[3];
        for (int k = 0; k < 3; ++k)
            QX_CHECK(components.GetVertex(facet->p_vertices[k], corners[k]));
        QxStdAutoPtr<QxSpxPlane> plane(new QxSpxPlane);
        if (!plane.get())
            return QX_FAIL(1002);
        QX_CHECK(plane->SetPlaneFromPoints(corners[0], corners[1], corners[2]));
        QxStdAutoPtr<QxSpxFaceNumberProperty> number;
        if (facet->p_has_face_number) {
            number.reset(new QxSpxFaceNumberProperty);
            if (!number.get())
                return QX_FAIL(1002);
            QX_CHECK(number->SetFaceNumber(facet->p_face_number));
        }
        QxStdVector<std::uint32_t> loops;
        loops.push_back(loop);
        QX_CHECK(QxFOIsOkay(loops));
        std::uint32_t face = 0;
        // Both objects are released in the call itself, so this function no longer holds them
        // whatever the status. Without a face number the released pointer is null.
        QX_CHECK(components.AddNewFace(plane.release(), true, true, loops, 0.0, number.release(), face));
        QX_CHECK(components.BindInfiniteFace(face));
        faces.push_back(QxSpxFaceUse(face, true));
        QX_CHECK(QxFOIsOkay(faces));
    }
    bool bad = false;
    // The two checks are given the whole store, not just the edges and loops added above.
    QX_CHECK(CheckEdgeIntegrity(components, 1e-5, bad));
    if (bad)
        return QX_ASSERT_FAIL();
    QX_CHECK(CheckLoopIntegrity(components, 1e-5, bad));
    if (bad)
        return QX_ASSERT_FAIL();
    shell = new QxSpxShell(components);
    if (!shell)
        return QX_FAIL(1002);
    // shell is already set here, so a failing status can come with a non-null shell.
    return shell->SetFaces(faces);
}
