// Alters a filled store in place: closes gaps in parameter space, gives parameter curves the range
// of their edge, splits shared edges and vertices between faces, realigns spheres and tori, adds
// boundary sides and sets face tolerances from measured distances. The store-wide methods walk the
// faces, then each face's loop numbers, and the loop methods reach the edges back through
// GetInternal. Elements refer to each other by numbers into the lists of the internal body, so
// splitting rewrites numbers held in uses and edges. A step that fails midway does not undo the
// repairs already made.
#define QX_COLLECTION_SOURCE "QxSpxCollection"
#include "QxSpxCollectionInternal.h"
#include "QxTopology.h"

#include <cmath>
#include <new>

#include "spx.h"

// Repairs that change a filled store after the fact: parameter-space gaps and
// parameterization, explosion into stand-alone faces, sphere and torus
// realignment, copying and tolerance measurement. Indexes are checked before
// use, since stores are filled from file data.

static QxSpxSolidEdge const* EdgeOf(QxSpxSolidComponentsInternal const& body, QxSpxSolidEdgeUse const* use)
{
    if (!use->p_is_edge || use->p_index >= body.p_edges.size())
        return nullptr;
    // The pointer leads into the edge list itself, so it must not be kept across a call that adds
    // edges. Null covers both a vertex use and an edge number out of range; callers that need an
    // edge treat either as a refusal.
    return &body.p_edges[use->p_index];
}

// A loop that went without parameter curves (the exporter leaves a loop's
// out where its face's surface is not parameterized as the neutral one, or
// where an edgeuse of it has no trim): there is nothing in it to repair. A
// loop with some curves and not others stays refused.
static bool NoParameterCurves(QxStdVector<QxSpxSolidEdgeUse*> const& uses)
{
    for (std::uint32_t i = 0; i < uses.size(); ++i)
        if (uses[i]->p_parameter_curves.size() != 0)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Parameter-space holes
// ---------------------------------------------------------------------------

long QxSpxSolidLoop::FixUVHoles(QxSpxSolidComponents& store, QxSpxSurface const* surface, bool& gaveUp)
{
    // gaveUp is separate from the status: a loop that had to be left with a hole returns 1000 with
    // gaveUp set, while broken data returns an error.
    gaveUp = false;
    QxSpxSolidComponentsInternal* body = store.GetInternal();
    if (body == nullptr)
        return QX_FAIL(1001);
    if (NoParameterCurves(p_edge_uses))
        return 1000;
    for (std::uint32_t i = 0; i < p_edge_uses.size(); ++i) {
        QxSpxSolidEdgeUse* use = p_edge_uses[i];
        // The size is read again on each pass because fillers lengthen the list. The last use is
        // followed by the first: with three uses, i = 2 gives next = 0.
        QxSpxSolidEdgeUse* next = p_edge_uses[i + 1 < p_edge_uses.size() ? i + 1 : 0];
        if (use->p_parameter_curves.size() == 0 || next->p_parameter_curves.size() == 0)
            return QX_FAIL(1001);
        QxSpxCurve* last = use->p_parameter_curves[use->p_parameter_curves.size() - 1];
        QxSpxCurve* first = next->p_parameter_curves[0];
        point s0, e, s, e1;
        QX_CHECK(last->GetEndPoints(s0, e));
        QX_CHECK(first->GetEndPoints(s, e1));
        double gap = Distance(e, s);
        // Three cases by gap size. Up to 1e-12 nothing is touched; between that and 1e-6, say
        // 1e-8, the end of the last curve is pulled onto the start of the next; from 1e-6 upward
        // the gap is a hole and gets a filler.
        if (gap < 1e-6) {
            if (gap > 1e-12)
                QX_CHECK(ChangeEndPoint(last, false, s));
            continue;
        }
        // A hole: the loop runs along a singular side of the surface.
        QxSpxSolidEdge const* edge = EdgeOf(*body, use);
        if (edge == nullptr)
            return QX_FAIL(1001);
        point eMoved, sMoved;
        // Tried before either curve is changed, so on failure this pair keeps its ends. Holes
        // closed earlier in the loop stay closed.
        if (MoveUVToSingularity(surface, e, s, eMoved, sMoved) != 1000) {
            gaveUp = true;
            return 1000;
        }
        // Both curves must meet the filler line exactly at its two ends; the zero gaps there let
        // the next pass move on without another insertion.
        QX_CHECK(ChangeEndPoint(last, false, eMoved));
        QX_CHECK(ChangeEndPoint(first, true, sMoved));
        // The filler stands on the vertex where the use ends in loop direction. An edge from 3 to
        // 7 used in reverse ends at 3.
        std::uint32_t vertex = use->p_sense ? edge->p_end_vertex : edge->p_start_vertex;
        QxSpxSolidEdgeUse* filler = new (std::nothrow) QxSpxSolidEdgeUse(false, vertex, true);
        if (filler == nullptr)
            return QX_FAIL(1002);
        QxSpxCurve* line = new QxSpxStraight(eMoved, sMoved);
        if (line == nullptr) {
            delete filler;
            return QX_FAIL(1002);
        }
        filler->p_parameter_curves.push_back(line);
        if (QxFOIsOkay(filler->p_parameter_curves) != 1000) {
            delete line;
            delete filler;
            return QX_FAIL(1002);
        }
        // Inserted between the two uses. After the last of four uses the filler becomes number 4,
        // at the tail, which closes the step back to use 0.
        p_edge_uses.insert(p_edge_uses.begin() + i + 1, filler);
        if (QxFOIsOkay(p_edge_uses) != 1000) {
            delete filler;
            return QX_FAIL(1002);
        }
        // The filler is visited next; its gap to the following use is zero.
    }
    return 1000;
}

long QxSpxSolidComponents::FixUVHoles(bool& gaveUp)
{
    gaveUp = false;
    if (p_internal == nullptr)
        return QX_FAIL(1001);
    for (std::uint32_t f = 0; f < p_internal->p_faces.size(); ++f) {
        QxSpxSolidFace* face = p_internal->p_faces[f];
        for (std::uint32_t k = 0; k < face->p_loops.size(); ++k) {
            std::uint32_t l = face->p_loops[k];
            if (l >= p_internal->p_loops.size())
                return QX_FAIL(1001);
            bool loopGaveUp = false;
            if (p_internal->p_loops[l]->FixUVHoles(*this, face->p_surface, loopGaveUp) != 1000)
                return QX_FAIL(1001);
            // One loop giving up does not stop the others; the flag tells that at least one did.
            if (loopGaveUp)
                gaveUp = true;
        }
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Parameterization
// ---------------------------------------------------------------------------

long QxSpxSolidLoop::FixUVParameterization(QxSpxSolidComponents& store)
{
    QxSpxSolidComponentsInternal* body = store.GetInternal();
    if (body == nullptr)
        return QX_FAIL(1001);
    if (NoParameterCurves(p_edge_uses))
        return 1000;
    for (std::uint32_t k = 0; k < p_edge_uses.size(); ++k) {
        QxSpxSolidEdgeUse* use = p_edge_uses[k];
        // Fillers and other vertex uses have no edge curve whose range could be taken over.
        if (!use->p_is_edge)
            continue;
        QxSpxSolidEdge const* edge = EdgeOf(*body, use);
        if (edge == nullptr || edge->p_curve == nullptr || use->p_parameter_curves.size() != 1)
            return QX_FAIL(1001);
        double t0, t1, s0, s1;
        QX_CHECK(edge->p_curve->GetParameterRange(t0, t1));
        QX_CHECK(use->p_parameter_curves[0]->GetParameterRange(s0, s1));
        // Both ends of the range must agree within 1e-6. An edge running 0 to 5 with a parameter
        // curve running 0 to 1 gets a curve over 0 to 5, so one parameter value addresses both.
        if (std::fabs(t0 - s0) <= 1e-6 && std::fabs(t1 - s1) <= 1e-6)
            continue;
        QxSpxReparameterizedCurve* made = new QxSpxReparameterizedCurve();
        if (made == nullptr)
            return QX_FAIL(1002);
        long status = made->Create(use->p_parameter_curves[0], t0, t1);
        if (status != 1000) {
            delete made;
            return QX_FAIL(status);
        }
        // The old curve goes only after Create has succeeded; until then the use keeps it, and a
        // failure leaves the use unchanged.
        delete use->p_parameter_curves[0];
        use->p_parameter_curves[0] = made;
    }
    return 1000;
}

long QxSpxSolidComponents::FixUVParameterization()
{
    if (p_internal == nullptr)
        return QX_FAIL(1001);
    for (std::uint32_t f = 0; f < p_internal->p_faces.size(); ++f) {
        QxSpxSolidFace* face = p_internal->p_faces[f];
        for (std::uint32_t k = 0; k < face->p_loops.size(); ++k) {
            std::uint32_t l = face->p_loops[k];
            if (l >= p_internal->p_loops.size())
                return QX_FAIL(1001);
            QX_CHECK(p_internal->p_loops[l]->FixUVParameterization(*this));
        }
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Explosion
// ---------------------------------------------------------------------------

// The shared rule of both passes: the index this face uses for an element,
// made (by clone) when another face already owns it.
template <class Clone>
static long ExplodeIndex(std::uint32_t face, std::uint32_t& index, QxIndexMap& owners, QxIndexMap& faceMap,
                         Clone clone)
{
    // This face's own map comes first, so a second use of the same element in the face, as on a
    // seam, gets the same copy and the face stays joined to itself.
    QxIndexMap::Entry const* mapped = faceMap.find(index);
    if (mapped != faceMap.end()) {
        index = mapped->second;
        return 1000;
    }
    QxIndexMap::Entry const* owner = owners.find(index);
    // The first face to meet an element keeps it under its old number. If faces 0 and 1 share edge
    // 4, face 0 maps 4 to 4, and face 1 later finds owner 0 and takes a clone, say 9. A copy met
    // again under its new number has no owner yet and is entered here unchanged.
    if (owner == owners.end()) {
        owners[index] = face;
        QX_CHECK(QxFOIsOkay(owners));
        faceMap[index] = index;
        QX_CHECK(QxFOIsOkay(faceMap));
        return 1000;
    }
    // An element owned by this face would have been found in its map above, so reaching this point
    // means the two maps disagree.
    if (owner->second == face)
        return QX_ASSERT_FAIL();
    std::uint32_t copy = 0;
    // The index is changed last, so a failed clone leaves it naming the old element.
    QX_CHECK(clone(index, copy));
    faceMap[index] = copy;
    QX_CHECK(QxFOIsOkay(faceMap));
    index = copy;
    return 1000;
}

// Changes the edge number held in the use. Uses are separate objects reached by pointer, so the
// number stays in place while CloneEdge adds to the edge list. Vertex uses are left to the vertex
// pass.
long ExplodeEdgeProcessing(QxSpxSolidComponentsInternal& body, std::uint32_t face, QxSpxSolidEdgeUse* use,
                           QxIndexMap& owners, QxIndexMap& faceMap)
{
    if (!use->p_is_edge)
        return 1000;
    if (use->p_index >= body.p_edges.size())
        return QX_FAIL(1001);
    return ExplodeIndex(face, use->p_index, owners, faceMap,
                        [&body](std::uint32_t e, std::uint32_t& n) { return body.CloneEdge(e, n); });
}

// The number is changed through the reference, which may be the index of a vertex use or one of
// the two ends of an edge record.
long ExplodeVertexProcessing(QxSpxSolidComponentsInternal& body, std::uint32_t face, std::uint32_t& vertex,
                             QxIndexMap& owners, QxIndexMap& faceMap)
{
    if (vertex >= body.p_vertices.size())
        return QX_FAIL(1001);
    return ExplodeIndex(face, vertex, owners, faceMap,
                        [&body](std::uint32_t v, std::uint32_t& n) { return body.CloneVertex(v, n); });
}

long QxSpxSolidComponentsInternal::ExplodeFaces()
{
    // Loop numbers are tested before the first clone, so a bad one is refused with the store
    // unchanged; the passes below then index p_loops without testing.
    for (std::uint32_t f = 0; f < p_faces.size(); ++f)
        for (std::uint32_t k = 0; k < p_faces[f]->p_loops.size(); ++k)
            if (p_faces[f]->p_loops[k] >= p_loops.size())
                return QX_FAIL(1001);
    {
        // Edges come first. Once shared edges have been split, the vertex numbers in an edge
        // record can be rewritten for one face; with the order turned round, a shared edge would
        // have its ends changed on behalf of several faces.
        QxIndexMap owners;
        for (std::uint32_t f = 0; f < p_faces.size(); ++f) {
            QxIndexMap faceMap;
            QxSpxSolidFace* face = p_faces[f];
            for (std::uint32_t k = 0; k < face->p_loops.size(); ++k) {
                QxSpxSolidLoop* loop = p_loops[face->p_loops[k]];
                for (std::uint32_t u = 0; u < loop->p_edge_uses.size(); ++u)
                    QX_CHECK(ExplodeEdgeProcessing(*this, f, loop->p_edge_uses[u], owners, faceMap));
            }
        }
    }
    // A new owners map, because edge 4 and vertex 4 are different elements with the same number.
    QxIndexMap owners;
    for (std::uint32_t f = 0; f < p_faces.size(); ++f) {
        QxIndexMap faceMap;
        QxSpxSolidFace* face = p_faces[f];
        for (std::uint32_t k = 0; k < face->p_loops.size(); ++k) {
            QxSpxSolidLoop* loop = p_loops[face->p_loops[k]];
            for (std::uint32_t u = 0; u < loop->p_edge_uses.size(); ++u) {
                QxSpxSolidEdgeUse* use = loop->p_edge_uses[u];
                if (!use->p_is_edge) {
                    QX_CHECK(ExplodeVertexProcessing(*this, f, use->p_index, owners, faceMap));
                    continue;
                }
                // Cloning a vertex grows only the vertex list: the edge record stays put.
                QxSpxSolidEdge& edge = p_edges[use->p_index];
                QX_CHECK(ExplodeVertexProcessing(*this, f, edge.p_start_vertex, owners, faceMap));
                QX_CHECK(ExplodeVertexProcessing(*this, f, edge.p_end_vertex, owners, faceMap));
            }
        }
    }
    return 1000;
}

long QxSpxSolidComponents::ExplodeFaces()
{
    if (p_internal == nullptr)
        return QX_FAIL(1001);
    return p_internal->ExplodeFaces();
}

// ---------------------------------------------------------------------------
// Sphere and torus realignment
// ---------------------------------------------------------------------------

// Every window is found before any parameter-space curve goes: a loop whose
// window cannot be found leaves the face exactly as it was.
template <class FindBox>
static long FindWidestWindow(QxSpxSolidComponentsInternal const& body, QxSpxSolidFace const* face, FindBox findBox,
                             double window[4], bool& found)
{
    found = true;
    window[0] = window[1] = window[2] = window[3] = 0.0;
    for (std::uint32_t k = 0; k < face->p_loops.size(); ++k) {
        QxSpxTrimLoop* trim = nullptr;
        QX_CHECK(body.MakeLoop(nullptr, face->p_loops[k], trim));
        if (trim == nullptr)
            continue;
        double w[4];
        long status = findBox(trim->GetModelSpaceLoop(), w);
        delete trim;
        if (status != 1000) {
            found = false;
            return 1000;
        }
        // The first pair decides the width, but all four values are kept together from one loop.
        // First pairs 0 to 2 and 1 to 4 give the second loop's window. The comparison is strict,
        // so the earlier of two equally wide windows stays.
        if (w[1] - w[0] > window[1] - window[0]) {
            for (int j = 0; j < 4; ++j)
                window[j] = w[j];
        }
    }
    return 1000;
}

static long RemoveFaceParameterCurves(QxSpxSolidComponentsInternal& body, QxSpxSolidFace const* face)
{
    for (std::uint32_t k = 0; k < face->p_loops.size(); ++k) {
        if (face->p_loops[k] >= body.p_loops.size())
            return QX_FAIL(1001);
        body.p_loops[face->p_loops[k]]->RemoveParameterCurves();
    }
    return 1000;
}

long QxSpxSolidComponentsInternal::RealignSphere(QxSpxSolidFace* face, QxSpxSphere* sphere)
{
    if (face == nullptr || sphere == nullptr)
        return QX_FAIL(1007);
    double window[4];
    bool found = false;
    QX_CHECK(FindWidestWindow(
        *this, face,
        [sphere](QxSpxCurve const* c, double* w) { return FindSphereLoopBox(sphere, c, w[0], w[1], w[2], w[3]); },
        window, found));
    if (!found)
        return 1000;
    // The parameter curves belong to the sphere's old parameterization and would no longer match
    // the edges once Realign has changed it, so they go first.
    QX_CHECK(RemoveFaceParameterCurves(*this, face));
    QX_CHECK(sphere->Realign(window[0], window[1], window[2], window[3]));
    return 1000;
}

long QxSpxSolidComponentsInternal::RealignTorus(QxSpxSolidFace* face, QxSpxTorus* torus)
{
    if (face == nullptr || torus == nullptr)
        return QX_FAIL(1007);
    double window[4];
    bool found = false;
    QX_CHECK(FindWidestWindow(
        *this, face,
        [torus](QxSpxCurve const* c, double* w) { return FindTorusLoopBox(torus, c, w[0], w[1], w[2], w[3]); },
        window, found));
    if (!found)
        return 1000;
    QX_CHECK(RemoveFaceParameterCurves(*this, face));
    // The torus takes just the first two window values, the pair by which the widest was chosen.
    QX_CHECK(torus->Realign(window[0], window[1]));
    return 1000;
}

// ---------------------------------------------------------------------------
// Boundary sides, copying, tolerances
// ---------------------------------------------------------------------------

long MakeEdge(stacks* workspace, QxSpxSolidComponents& store, QxSpxSurface const*, surface const* nurbs,
              std::uint32_t loop, bool collapsed, double iso, short direction, std::uint32_t start,
              std::uint32_t end, point const& uvStart, point const& uvEnd, bool reverse)
{
    // Refusals come before anything is made, so a refused side leaves no trace.
    if (collapsed && start != end)
        return QX_FAIL(1001);
    if (store.GetLoop(loop) == nullptr || start >= store.GetNumberVertices() || end >= store.GetNumberVertices())
        return QX_FAIL(1001);
    // A collapsed side makes no edge: isEdge stays false and index stays the start vertex, so the
    // loop gets a vertex use that still carries its line in parameter space.
    bool isEdge = false;
    std::uint32_t index = start;
    if (!collapsed) {
        if (nurbs == nullptr || (direction != 1 && direction != 2))
            return QX_FAIL(1007);
        curve* record = nullptr;
        QX_CHECK(MakeRawCurve(workspace, record));
        if (N_tooscx(nurbs, iso, direction, record, workspace)) {
            long status = ConvertSpxErrorToGkStatus();
            if (status != 1000)
                return QX_FAIL(status);
        }
        // The reversed curve is written into a second record, which then takes the place of the
        // first for the edge made below.
        if (reverse) {
            curve* reversed = nullptr;
            QX_CHECK(MakeRawCurve(workspace, reversed));
            if (N_currev(record, reversed, workspace)) {
                long status = ConvertSpxErrorToGkStatus();
                if (status != 1000)
                    return QX_FAIL(status);
            }
            record = reversed;
        }
        QxSpxCurve* wrapped = new QxSpxCURVE(record, workspace);
        if (wrapped == nullptr)
            return QX_FAIL(1002);
        // index changes meaning here, from the start vertex to the number of the new edge.
        QX_CHECK(store.AddEdge(start, wrapped, true, end, 0.0, index));
        isEdge = true;
    }
    QxSpxCurve* line = new QxSpxStraight(uvStart, uvEnd);
    if (line == nullptr)
        return QX_FAIL(1002);
    QxStdVector<QxSpxCurve*> curves;
    curves.push_back(line);
    if (QxFOIsOkay(curves) != 1000) {
        delete line;
        return QX_FAIL(1002);
    }
    QX_CHECK(store.AddLoopEdge(loop, isEdge, index, true, curves, true));
    return 1000;
}

// Adds a further use of an element already in the store, with a new line in parameter space. The
// fourth argument of AddLoopEdge is false here where MakeEdge passes true.
long ReuseEdge(QxSpxSolidComponents& store, std::uint32_t loop, point const& uvStart, point const& uvEnd,
               bool isEdge, std::uint32_t edge)
{
    QxSpxCurve* line = new QxSpxStraight(uvStart, uvEnd);
    if (line == nullptr)
        return QX_FAIL(1002);
    QxStdVector<QxSpxCurve*> curves;
    curves.push_back(line);
    if (QxFOIsOkay(curves) != 1000) {
        delete line;
        return QX_FAIL(1002);
    }
    QX_CHECK(store.AddLoopEdge(loop, isEdge, edge, false, curves, true));
    return 1000;
}

long AddVerticesAndEdges(QxSpxSolidComponents& target, QxSpxSolidComponents const& source, QxIndexMap& vertexMap,
                         QxIndexMap& edgeMap)
{
    // Vertices go first because the edges are rewritten through vertexMap. If the target answers
    // 10 and 11 for source vertices 0 and 1, a source edge from 0 to 1 is added from 10 to 11.
    // Both maps stay with the caller, who can translate further elements with them.
    for (std::uint32_t v = 0; v < source.GetNumberVertices(); ++v) {
        std::uint32_t index = 0;
        QX_CHECK(target.AddVertex(source.GetVertex(v), index));
        vertexMap[v] = index;
        QX_CHECK(QxFOIsOkay(vertexMap));
    }
    for (std::uint32_t e = 0; e < source.GetNumberEdges(); ++e) {
        QxSpxSolidEdge const* edge = source.GetEdge(e);
        QxIndexMap::Entry const* start = vertexMap.find(edge->p_start_vertex);
        QxIndexMap::Entry const* end = vertexMap.find(edge->p_end_vertex);
        if (start == vertexMap.end() || end == vertexMap.end() || edge->p_curve == nullptr)
            return QX_ASSERT_FAIL();
        QxSpxCurve* copy = nullptr;
        QX_CHECK(edge->p_curve->MakeCopy(copy));
        std::uint32_t index = 0;
        QX_CHECK(target.AddEdge(start->second, copy, true, end->second, edge->p_tolerance, index));
        edgeMap[e] = index;
        QX_CHECK(QxFOIsOkay(edgeMap));
    }
    return 1000;
}

// Keeps a running maximum: distance is replaced just when the new one is greater, so the caller
// must set the starting value.
static long RaiseDistance(QxSpxSurface const* surface, point const& p, double& distance)
{
    double d = 0.0;
    QX_CHECK(surface->FindDistanceToSurface(p, d));
    if (d > distance)
        distance = d;
    return 1000;
}

long FindMaxLoopDistanceToFace(QxSpxSolidComponents& store, double& distance)
{
    distance = 0.0;
    QxSpxSolidComponentsInternal* body = store.GetInternal();
    if (body == nullptr)
        return QX_FAIL(1001);
    for (std::uint32_t f = 0; f < body->p_faces.size(); ++f) {
        QxSpxSolidFace* face = body->p_faces[f];
        QxSpxSurface const* surface = face->p_surface;
        if (surface == nullptr || !surface->CanFindDistanceToSurface())
            continue;
        // Measured afresh for each face, so a far-off point on one does not widen the next.
        distance = 0.0;
        for (std::uint32_t k = 0; k < face->p_loops.size(); ++k) {
            if (face->p_loops[k] >= body->p_loops.size())
                return QX_FAIL(1001);
            QxSpxSolidLoop const* loop = body->p_loops[face->p_loops[k]];
            for (std::uint32_t u = 0; u < loop->p_edge_uses.size(); ++u) {
                QxSpxSolidEdgeUse const* use = loop->p_edge_uses[u];
                if (!use->p_is_edge) {
                    if (use->p_index >= body->p_vertices.size())
                        return QX_FAIL(1001);
                    QX_CHECK(RaiseDistance(surface, body->p_vertices[use->p_index], distance));
                    continue;
                }
                QxSpxSolidEdge const* edge = EdgeOf(*body, use);
                if (edge == nullptr || edge->p_curve == nullptr || edge->p_start_vertex >= body->p_vertices.size() ||
                    edge->p_end_vertex >= body->p_vertices.size())
                    return QX_FAIL(1001);
                // An edge is measured at its two stored vertices, the two ends of its curve and,
                // where the curve can be evaluated, at the quarter points: a range from 0 to 8
                // gives 2, 4 and 6.
                QX_CHECK(RaiseDistance(surface, body->p_vertices[edge->p_start_vertex], distance));
                QX_CHECK(RaiseDistance(surface, body->p_vertices[edge->p_end_vertex], distance));
                point a, b;
                QX_CHECK(edge->p_curve->GetEndPoints(a, b));
                QX_CHECK(RaiseDistance(surface, a, distance));
                QX_CHECK(RaiseDistance(surface, b, distance));
                if (edge->p_curve->CanEvaluate()) {
                    double t0, t1;
                    QX_CHECK(edge->p_curve->GetParameterRange(t0, t1));
                    for (int q = 1; q <= 3; ++q) {
                        point p;
                        QX_CHECK(edge->p_curve->Evaluate(t0 + (t1 - t0) * 0.25 * q, p));
                        QX_CHECK(RaiseDistance(surface, p, distance));
                    }
                }
            }
        }
        // The tolerance becomes twice the largest distance, which may raise or lower it: 0.002
        // gives 0.004. Small results leave it alone: 4e-7 doubles to 8e-7, which is not above
        // 1e-6.
        if (2.0 * distance > 1e-6)
            face->p_tolerance = 2.0 * distance;
    }
    distance = 0.0;
    return 1000;
}
