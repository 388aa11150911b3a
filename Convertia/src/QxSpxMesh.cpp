// Neutral meshes (polygon facets over a topology store with optional vertex
// normals and texture coordinates) and the facet orientation tools.

#define QX_COLLECTION_SOURCE "QxSpxMesh"
#include "QxSpxCollectionInternal.h"

static double const s_noTexture = 1e50;

// ===========================================================================
// Meshes
// ===========================================================================

QxSpxMesh::QxSpxMesh(QxSpxSolidComponents const& components) : p_components(components) {}

QxSpxMesh::~QxSpxMesh()
{
    for (QxSpxMeshFacet** it = p_facets.begin(); it != p_facets.end(); ++it)
        delete *it;
}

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

long QxSpxMesh::MakeCopy(QxSpxObject*& copy) const
{
    QxSpxMesh* typed = nullptr;
    long status = MakeCopy(typed);
    copy = typed;
    return status;
}

long QxSpxMesh::MakeCopy(QxSpxMesh*& copy) const
{
    copy = nullptr;
    QxStdAutoPtr<QxSpxMesh> made(new QxSpxMesh(p_components));
    if (!made.get())
        return QX_FAIL(1002);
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
    bool anyVertex = false;
    for (QxSpxMeshFacet* const* it = p_facets.begin(); it != p_facets.end(); ++it)
        if ((*it)->p_vertices.size() != 0)
            anyVertex = true;
    if (!anyVertex) {
        // A box left as the caller had it would be garbage: an empty mesh has the zero box.
        box.xmin = box.xmax = box.ymin = box.ymax = box.zmin = box.zmax = 0.0;
        return 1000;
    }
    return QX_STORE_NOT_BUILT();
}

long QxSpxMesh::Transform(rmatrix const* matrix)
{
    if (p_facets.size() != 0)
        return QX_STORE_NOT_BUILT();
    for (point* it = p_normals.begin(); it != p_normals.end(); ++it)
        TransformVector(matrix, *it);
    return 1000;
}

long QxSpxMesh::ResetComponents(QxSpxSolidComponents const& components)
{
    p_components = components;
    return 1000;
}

long QxSpxMesh::AddFacet(QxStdVector<point> const&, double)
{
    return QX_STORE_NOT_BUILT();
}

long QxSpxMesh::AddFacet(QxStdVector<unsigned int> const& indices)
{
    QxStdAutoPtr<QxSpxMeshFacet> facet(new QxSpxMeshFacet);
    if (!facet.get())
        return QX_FAIL(1002);
    facet->p_vertices = indices;
    QX_CHECK(QxFOIsOkay(facet->p_vertices));
    p_facets.push_back(facet.get());
    QX_CHECK(QxFOIsOkay(p_facets));
    facet.release();
    return 1000;
}

// The store has no vertices yet, so a list grows to vertex + 1 entries.
long QxSpxMesh::SetVertexNormal(unsigned int vertex, point const& normal)
{
    QX_CHECK(QxFOIsOkay(p_normals));
    while (p_normals.size() <= vertex) {
        p_normals.push_back(QxMakeVector(0.0, 0.0, 0.0));
        QX_CHECK(QxFOIsOkay(p_normals));
    }
    p_normals[vertex] = normal;
    return 1000;
}

point QxSpxMesh::GetVertexNormal(unsigned int vertex) const
{
    if (QxFOIsOkay(p_normals) != 1000 || vertex >= p_normals.size())
        return QxMakeVector(0.0, 0.0, 0.0);
    return p_normals[vertex];
}

long QxSpxMesh::SetTextureCoordinate(unsigned int vertex, double u, double v)
{
    QX_CHECK(QxFOIsOkay(p_texture));
    while (p_texture.size() <= vertex) {
        p_texture.push_back(QxStdPair<double, double>(s_noTexture, s_noTexture));
        QX_CHECK(QxFOIsOkay(p_texture));
    }
    p_texture[vertex] = QxStdPair<double, double>(u, v);
    return 1000;
}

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
        agrees = (bt + 1) % 3 == at;
        return 1000;
    }
    return 1000;
}

static long PinDownOrientation(QxFacet* facet, bool keep, QxStdVector<QxFacet*>& stack)
{
    if (facet->p_settled)
        return keep ? 1000 : QX_FAIL(1001);
    if (!keep)
        facet->SwitchOrientation();
    facet->p_settled = true;
    stack.push_back(facet);
    return QxFOIsOkay(stack);
}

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
    for (QxFacet* const* it = facets.begin(); it != facets.end(); ++it)
        if (!(*it)->p_settled)
            return QX_FAIL(1001);
    return 1000;
}

long QxFacetTools::IsOrientationCorrect(QxSpxSolidComponents&, QxStdVector<QxFacet*>& facets, bool& correct)
{
    correct = false;
    QX_CHECK(QxFOIsOkay(facets));
    if (facets.size() == 0)
        return QX_FAIL(qx_assert2(false, QX_COLLECTION_SOURCE, __LINE__, 1005));
    return QX_STORE_NOT_BUILT();
}

long QxFacetTools::MakeShell(QxSpxSolidComponents&, QxStdVector<QxFacet*>&, unsigned int, unsigned int,
                             QxSpxShell*& shell)
{
    shell = nullptr;
    return QX_STORE_NOT_BUILT();
}
