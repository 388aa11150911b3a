// Whether a list of oriented faces is edge-connected, manifold and closed,
// over any face/edge/vertex image (the neutral store or the kernel's own).

#define QX_COLLECTION_SOURCE "QxSpxCollection"
#include "QxSpxCollectionInternal.h"

#include <cstdio>
#include <new>

// ---------------------------------------------------------------------------
// IntMultiMap
// ---------------------------------------------------------------------------

IntMultiMap::~IntMultiMap()
{
    // Each entry stores one node as the handle to its whole chain, so the chain is cleaned up
    // through that node before the node is deleted. After the delete nothing would lead to the
    // other nodes.
    for (Lists::Entry* it = p_lists.begin(); it != p_lists.end(); ++it) {
        if (it->second != nullptr) {
            it->second->Cleanup();
            delete it->second;
        }
    }
}

// Files value under key without looking for an equal one, so the same pair added twice is stored
// twice. Adding (7, 3), (7, 4) and (7, 3) leaves three nodes under 7; GetValues reads them into a
// set and gives back 3 and 4.
long IntMultiMap::Add(unsigned int key, unsigned int value)
{
    QxLinkedListNode<unsigned int>* node = new (std::nothrow) QxLinkedListNode<unsigned int>;
    if (node == nullptr)
        return QX_FAIL(1002);
    node->value = value;
    Lists::Entry* found = p_lists.find(key);
    if (found != p_lists.end()) {
        found->second->Add(node);
        return 1000;
    }
    p_lists[key] = node;
    // The map can fail to grow while taking the new key. The node then has no owner and is freed
    // here; otherwise it belongs to the map until the destructor runs.
    if (QxFOIsOkay(p_lists) != 1000) {
        delete node;
        return QX_FAIL(1002);
    }
    return 1000;
}

// Adds to values without clearing it, which lets AddNeighboringFaces gather the faces of several
// edges in one set. An unknown key adds nothing and still succeeds, so an empty result is not an
// error.
long IntMultiMap::GetValues(unsigned int key, QxStdSet<unsigned int>& values) const
{
    Lists::Entry const* found = p_lists.find(key);
    if (found == p_lists.end())
        return 1000;
    for (QxLinkedListNode<unsigned int> const* node = found->second; node != nullptr; node = node->following) {
        values.insert(node->value);
        QX_CHECK(QxFOIsOkay(values));
    }
    return 1000;
}

void Dump(IntMultiMap const& map)
{
    for (IntMultiMap::Lists::Entry const* it = map.Begin(); it != map.End(); ++it) {
        QxStdSet<unsigned int> values;
        bool listed = true;
        // The values pass through a set before printing, so a pair stored twice shows once, as it
        // does to callers of GetValues.
        for (QxLinkedListNode<unsigned int> const* node = it->second; node != nullptr; node = node->following) {
            values.insert(node->value);
            listed = listed && QxFOIsOkay(values) == 1000;
        }
        std::printf("    %u:", it->first);
        // A set that could not grow is not walked; the key still shows.
        if (listed) {
            for (unsigned int const* v = values.begin(); v != values.end(); ++v)
                std::printf(" %u", *v);
        }
        std::printf("\n");
    }
}

// ---------------------------------------------------------------------------
// QxTopologyAnalyzer
// ---------------------------------------------------------------------------

QxTopologyAnalyzer::QxTopologyAnalyzer(QxAbstractTopology const& topology)
    : p_topology(topology), p_edges_to_faces(nullptr), p_vertices_to_faces(nullptr), p_vertices_to_edges(nullptr)
{
}

// The maps belong to the analyzer. Before BuildMaps has run the pointers are null, which delete
// accepts.
QxTopologyAnalyzer::~QxTopologyAnalyzer()
{
    delete p_edges_to_faces;
    delete p_vertices_to_faces;
    delete p_vertices_to_edges;
}

// Must succeed before the component sort or the manifold test, since both read the edge map built
// here. Only the listed faces are entered: an edge shared with an unlisted face shows just its
// listed users.
long QxTopologyAnalyzer::BuildMaps(QxStdVector<unsigned int> const& faces)
{
    // Built once: a second call starts from empty maps rather than doubling the lists.
    delete p_edges_to_faces;
    delete p_vertices_to_faces;
    delete p_vertices_to_edges;
    p_edges_to_faces = new IntMultiMap;
    p_vertices_to_faces = new IntMultiMap;
    p_vertices_to_edges = new IntMultiMap;
    if (p_edges_to_faces == nullptr || p_vertices_to_faces == nullptr || p_vertices_to_edges == nullptr)
        return QX_FAIL(1002);
    for (unsigned int const* it = faces.begin(); it != faces.end(); ++it)
        QX_CHECK(AddToMaps(*it));
    return 1000;
}

// The orientation flags are dropped because the maps record only which faces, edges and vertices
// meet. IsManifoldSolid applies the flags later, from its own list.
long QxTopologyAnalyzer::BuildMaps(QxStdVector<QxStdPair<unsigned int, bool> > const& faces)
{
    QxStdVector<unsigned int> indices;
    for (QxStdPair<unsigned int, bool> const* it = faces.begin(); it != faces.end(); ++it) {
        indices.push_back(it->first);
        QX_CHECK(QxFOIsOkay(indices));
    }
    return BuildMaps(indices);
}

// Enters one face in all three maps. A square face with four edges adds four edge-to-face pairs,
// eight vertex-to-edge pairs (two ends per edge) and four vertex-to-face pairs. An edge shared by
// two faces is walked once for each, so its vertex-to-edge pairs are stored twice.
long QxTopologyAnalyzer::AddToMaps(unsigned int face)
{
    qx_assert(p_edges_to_faces != nullptr, QX_COLLECTION_SOURCE, __LINE__);
    QxStdSet<unsigned int> edges;
    QX_CHECK(p_topology.GetFacesEdges(face, edges));
    for (unsigned int const* e = edges.begin(); e != edges.end(); ++e) {
        QX_CHECK(p_edges_to_faces->Add(*e, face));
        QxStdSet<unsigned int> vertices;
        QX_CHECK(p_topology.GetEdgesVertices(*e, vertices));
        for (unsigned int const* v = vertices.begin(); v != vertices.end(); ++v)
            QX_CHECK(p_vertices_to_edges->Add(*v, *e));
    }
    QxStdSet<unsigned int> vertices;
    QX_CHECK(p_topology.GetFacesVertices(face, vertices));
    for (unsigned int const* v = vertices.begin(); v != vertices.end(); ++v)
        QX_CHECK(p_vertices_to_faces->Add(*v, face));
    return 1000;
}

// Flood fill over shared edges. Number 0 means not reached yet, and components are numbered from
// 1. If faces 0 and 1 share an edge and face 2 stands alone, component becomes 0:1, 1:1, 2:2 and
// count is 2. Faces that touch only at a vertex stay in separate components. An empty list
// succeeds with count 0.
long QxTopologyAnalyzer::SortFacesIntoConnectedComponents(QxStdVector<unsigned int> const& faces,
                                                          QxStdMap<unsigned int, unsigned int>& component,
                                                          unsigned int& count) const
{
    count = 0;
    for (unsigned int const* it = faces.begin(); it != faces.end(); ++it) {
        // A face listed twice takes a single entry, so repeats do not change the count.
        component[*it] = 0;
        QX_CHECK(QxFOIsOkay(component));
    }
    unsigned int number = 1;
    QxStdVector<unsigned int> stack;
    // Walking by position works during the fill because AddNeighboringFaces changes the numbers in
    // the map but adds and removes no keys.
    for (std::uint32_t i = 0; i < component.size(); ++i) {
        if (component.begin()[i].second != 0)
            continue;
        component.begin()[i].second = number;
        unsigned int start = component.begin()[i].first;
        stack.push_back(start);
        QX_CHECK(QxFOIsOkay(stack));
        while (stack.size() != 0) {
            unsigned int face = stack[stack.size() - 1];
            stack.pop_back();
            QX_CHECK(AddNeighboringFaces(face, number, stack, component));
        }
        ++number;
    }
    // number has already moved one past the last component used.
    count = number - 1;
    return 1000;
}

long QxTopologyAnalyzer::SortFacesIntoConnectedComponents(QxStdVector<QxStdPair<unsigned int, bool> > const& faces,
                                                          QxStdMap<unsigned int, unsigned int>& component,
                                                          unsigned int& count) const
{
    QxStdVector<unsigned int> indices;
    for (QxStdPair<unsigned int, bool> const* it = faces.begin(); it != faces.end(); ++it) {
        indices.push_back(it->first);
        QX_CHECK(QxFOIsOkay(indices));
    }
    return SortFacesIntoConnectedComponents(indices, component, count);
}

// One step of the fill: gives number to the unreached faces that share an edge with face and
// stacks them for a later step. The face list given to the sort must cover every face in the maps
// that can be reached this way, or the step fails with 1001.
long QxTopologyAnalyzer::AddNeighboringFaces(unsigned int face, unsigned int number, QxStdVector<unsigned int>& stack,
                                             QxStdMap<unsigned int, unsigned int>& component) const
{
    qx_assert(p_edges_to_faces != nullptr && p_vertices_to_faces != nullptr, QX_COLLECTION_SOURCE, __LINE__);
    QxStdSet<unsigned int> edges;
    QX_CHECK(p_topology.GetFacesEdges(face, edges));
    QxStdSet<unsigned int> neighbours;
    for (unsigned int const* e = edges.begin(); e != edges.end(); ++e)
        QX_CHECK(p_edges_to_faces->GetValues(*e, neighbours));
    // The face itself is among these neighbours, because the map lists it under its own edges. It
    // already carries number, so it takes the else branch and is not stacked again.
    for (unsigned int const* n = neighbours.begin(); n != neighbours.end(); ++n) {
        QxStdMap<unsigned int, unsigned int>::Entry* found = component.find(*n);
        // The maps may hold faces of an earlier, wider build.
        if (found == component.end())
            return QX_FAIL(1001);
        if (found->second == 0) {
            // Numbered when pushed, not when popped, so a face reached over several edges is
            // stacked only once and the fill ends.
            found->second = number;
            stack.push_back(*n);
            QX_CHECK(QxFOIsOkay(stack));
        } else {
            // Sharing an edge works both ways: had an earlier component held this neighbour, its
            // own step would have pulled the current face in too.
            qx_assert(found->second == number, QX_COLLECTION_SOURCE, __LINE__);
        }
    }
    return 1000;
}

// Counts how often the listed faces run along each edge in either direction, after orientation.
// More than one use in a direction makes the list non-manifold; a direction without a use leaves
// it open. Connectivity is not tested here, so callers pass one component at a time.
long QxTopologyAnalyzer::IsManifoldSolid(QxStdVector<QxStdPair<unsigned int, bool> > const& faces, bool& manifold,
                                         bool& closed) const
{
    manifold = false;
    closed = false;
    qx_assert(p_edges_to_faces != nullptr, QX_COLLECTION_SOURCE, __LINE__);
    QxStdMap<unsigned int, bool> orientation;
    QxStdSet<unsigned int> edges;
    for (QxStdPair<unsigned int, bool> const* it = faces.begin(); it != faces.end(); ++it) {
        // A face listed twice keeps the orientation of its last entry and is counted once below.
        orientation[it->first] = it->second;
        QX_CHECK(QxFOIsOkay(orientation));
        // One set collects the edges of all the faces, so a shared edge is tested once.
        QX_CHECK(p_topology.GetFacesEdges(it->first, edges));
    }
    bool boundary = false;
    for (unsigned int const* e = edges.begin(); e != edges.end(); ++e) {
        QxStdSet<unsigned int> users;
        QX_CHECK(p_edges_to_faces->GetValues(*e, users));
        unsigned int forwardSum = 0;
        unsigned int reverseSum = 0;
        for (unsigned int const* f = users.begin(); f != users.end(); ++f) {
            // The maps may cover more faces than this list, as when one component of several is
            // tested. Users outside the list must not count.
            QxStdMap<unsigned int, bool>::Entry const* listed = orientation.find(*f);
            if (listed == orientation.end())
                continue;
            unsigned int forward = 0;
            unsigned int reverse = 0;
            QX_CHECK(p_topology.GetFaceEdgeUsage(*f, *e, forward, reverse));
            // A face used against its own sense runs its edges the other way, so its two counts
            // change places.
            if (!listed->second) {
                unsigned int swap = forward;
                forward = reverse;
                reverse = swap;
            }
            forwardSum += forward;
            reverseSum += reverse;
        }
        // Two box faces meeting at an edge give sums 1 and 1. Three faces at one edge give a total
        // of 3, so one direction has at least 2 and both flags stay false. This is an answer, not
        // a failure, hence 1000.
        if (forwardSum > 1 || reverseSum > 1)
            return 1000;
        // A lone square has sums 1 and 0 on its edges: manifold but open. A seam that one face
        // uses once each way gives 1 and 1, so a single face can be closed by itself.
        if (forwardSum == 0 || reverseSum == 0)
            boundary = true;
    }
    manifold = true;
    closed = !boundary;
    return 1000;
}

void QxTopologyAnalyzer::Dump() const
{
    IntMultiMap empty;
    std::printf("Edges to faces:\n");
    ::Dump(p_edges_to_faces ? *p_edges_to_faces : empty);
    std::printf("\n");
    std::printf("Vertices to faces:\n");
    ::Dump(p_vertices_to_faces ? *p_vertices_to_faces : empty);
    std::printf("\n");
    std::printf("Vertices to edges:\n");
    ::Dump(p_vertices_to_edges ? *p_vertices_to_edges : empty);
    std::printf("\n");
}

// ---------------------------------------------------------------------------
// Manifold status
// ---------------------------------------------------------------------------

long CalculateManifoldStatus(QxSpxSolidComponents const& components,
                             QxStdVector<QxStdPair<unsigned int, bool> > const& faces,
                             QxStdVector<QxStdPair<bool, bool> >& status)
{
    QxSpxTopology topology(components);
    QxTopologyAnalyzer analyzer(topology);
    QX_CHECK(analyzer.BuildMaps(faces));
    QxStdMap<unsigned int, unsigned int> component;
    unsigned int count = 0;
    QX_CHECK(analyzer.SortFacesIntoConnectedComponents(faces, component, count));
    // Each listed face belongs to some component, so a count of 0 means the face list was empty.
    if (count == 0)
        return QX_FAIL(1001);
    if (count == 1) {
        bool manifold = false;
        bool closed = false;
        QX_CHECK(analyzer.IsManifoldSolid(faces, manifold, closed));
        status.push_back(QxStdPair<bool, bool>(manifold, closed));
        return QxFOIsOkay(status) == 1000 ? 1000 : QX_FAIL(1002);
    }
    // With several components, each gets its own list with the orientations kept, and status
    // receives one pair per component in number order. Pairs are appended, so anything the caller
    // already had in status stays in front.
    QxStdVector<QxStdVector<QxStdPair<unsigned int, bool> > > lists;
    lists.resize(count);
    QX_CHECK(QxFOIsOkay(lists));
    for (QxStdPair<unsigned int, bool> const* it = faces.begin(); it != faces.end(); ++it) {
        QxStdMap<unsigned int, unsigned int>::Entry const* found = component.find(it->first);
        if (found == component.end() || found->second == 0 || found->second > count)
            return QX_ASSERT_FAIL();
        // Components are numbered from 1 and the lists from 0.
        lists[found->second - 1].push_back(*it);
        QX_CHECK(QxFOIsOkay(lists[found->second - 1]));
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        bool manifold = false;
        bool closed = false;
        QX_CHECK(analyzer.IsManifoldSolid(lists[k], manifold, closed));
        status.push_back(QxStdPair<bool, bool>(manifold, closed));
        QX_CHECK(QxFOIsOkay(status));
    }
    return 1000;
}

// For callers that need one answer for one connected set of faces. Two separate pieces give two
// pairs and fail with 2334. On failure manifold and closed keep their old values.
long CalculateManifoldStatus(QxSpxSolidComponents const& components,
                             QxStdVector<QxStdPair<unsigned int, bool> > const& faces, bool& manifold, bool& closed)
{
    QxStdVector<QxStdPair<bool, bool> > status;
    QX_CHECK(CalculateManifoldStatus(components, faces, status));
    if (status.size() != 1)
        return QX_FAIL(2334);
    manifold = status[0].first;
    closed = status[0].second;
    return 1000;
}

long CheckForManifoldEdges(QxSpxShell const*, bool& flag)
{
    flag = true;
    return 1000;
}
