// Vertices, edges, loops and faces into the shared topology store; shells,
// B-reps, surface models and curve-bounded surfaces.

#include "QxSpxStepImportInternal.h"

#include <new>

// ---------------------------------------------------------------------------
// Vertices, edges, loops, faces
// ---------------------------------------------------------------------------

long QxSpxStepProcessor::MakeVertex(unsigned int number, unsigned int& index)
{
    if (!currentAid)
        return QX_FAIL(1002);
    QxStepBase const* instance = Lookup(number);
    if (!QxStepIsA(instance, QxStepType_vertex_point))
        return WrongReference(number, __LINE__);
    // A vertex_point shared by several edges must end up as one stored vertex, otherwise
    // neighbouring edges would not meet topologically. The aid remembers the index under the
    // entity number, so a second reference returns here without reading the point again.
    if (currentAid->VertexAlreadyProcessed(number)) {
        index = currentAid->GetVertexIndex(number);
        return 1000;
    }
    point p;
    QX_CHECK(GetVertex(number, p));
    std::uint32_t made = 0;
    QX_CHECK(currentAid->GetComponents().AddVertex(p, made));
    // The number is registered after the vertex is in the store, so a failed read or insert leaves
    // no entry that points at nothing.
    QX_CHECK(currentAid->VertexProcessed(number, made));
    index = made;
    return 1000;
}

// Resolves an edge reference to a store index plus a direction flag. The walk starts at depth 0;
// sameSense is relative to the stored edge, whose curve runs from edge_start to edge_end.
long QxSpxStepProcessor::MakeEdge(unsigned int number, unsigned int& index, bool& sameSense)
{
    QX_CHECK(MakeEdgeChain(number, index, sameSense, 0));
    return 1000;
}

long QxSpxStepProcessor::MakeEdgeChain(unsigned int number, unsigned int& index, bool& sameSense, unsigned int depth)
{
    if (!currentAid)
        return QX_FAIL(1002);
    QxStepBase const* instance = Lookup(number);
    if (!QxStepIsA(instance, QxStepType_edge))
        return WrongReference(number, __LINE__);
    // An oriented_edge adds no geometry of its own. The walk goes down to the edge_curve, which
    // sets sameSense to true, and flips are applied on the way back: two nested oriented edges
    // that are both .F. give true, false, true, so they cancel.
    if (QxStep_oriented_edge const* oriented = instance->Get_oriented_edge()) {
        // Oriented edges may name each other without end.
        if (depth >= MaxChainDepth) {
            QX_CHECK(Warn(QX_MESSAGE_WARNING, "Oriented edge chain too deep at entity #%d; skipped", number));
            return QX_FAIL(2325);
        }
        QX_CHECK(MakeEdgeChain(oriented->edge_element.number, index, sameSense, depth + 1));
        if (!oriented->orientation)
            sameSense = !sameSense;
        return 1000;
    }
    QxStep_edge_curve const* edge = instance->Get_edge_curve();
    if (!edge)
        return QX_FAIL(1001);
    // Two faces that meet at an edge name the same edge_curve, usually through different oriented
    // edges. Returning the index stored earlier is what makes them share it. The flag is true here
    // because any reversal belongs to the referring oriented edge and not to the stored one.
    if (currentAid->EdgeAlreadyProcessed(number)) {
        index = currentAid->GetEdgeIndex(number);
        sameSense = true;
        return 1000;
    }
    QxStdAutoPtr<QxSpxCurve> curve;
    // The curve is converted from the edge entity's own number, not from its geometry reference.
    // It stays in the auto pointer while both vertices are made, so a bad vertex frees it;
    // ownership leaves with release() in AddEdge.
    QX_CHECK(Process(number, curve));
    unsigned int start = 0, end = 0;
    QX_CHECK(MakeVertex(edge->edge_start.number, start));
    QX_CHECK(MakeVertex(edge->edge_end.number, end));
    std::uint32_t made = 0;
    QX_CHECK(currentAid->GetComponents().AddEdge(start, curve.release(), true, end, 0.0, made));
    QX_CHECK(currentAid->EdgeProcessed(number, made));
    index = made;
    sameSense = true;
    return 1000;
}

// Builds a loop in the shared store and returns its index. Three loop forms are accepted, and any
// other type ends as a wrong reference. The loop is added empty first because AddLoopEdge needs
// its index.
long QxSpxStepProcessor::MakeLoop(unsigned int number, bool orientation, unsigned int& index)
{
    if (!currentAid)
        return QX_FAIL(1002);
    QxStepBase const* instance = Lookup(number);
    if (!instance)
        return QX_FAIL(1001);
    QxSpxSolidComponents& store = currentAid->GetComponents();
    if (QxStep_vertex_loop const* vl = instance->Get_vertex_loop()) {
        std::uint32_t loop = 0;
        QX_CHECK(store.AddLoop(loop));
        unsigned int vertex = 0;
        QX_CHECK(MakeVertex(vl->loop_vertex.number, vertex));
        // A vertex loop has no edges, so its single entry carries false as the second argument and
        // a vertex index as the third. The polygon and edge loops below pass true there together
        // with an edge index.
        QX_CHECK(store.AddLoopEdge(loop, false, vertex, true));
        index = loop;
        return 1000;
    }
    if (QxStep_poly_loop const* pl = instance->Get_poly_loop()) {
        std::uint32_t const n = pl->polygon.size();
        std::uint32_t loop = 0;
        QX_CHECK(store.AddLoop(loop));
        // Polygon corners are bare points without vertex or edge entities, so there is no number
        // to look up in the aid. Sharing with neighbouring polygons comes from the store instead,
        // by position for vertices and by vertex pair for straight edges.
        QxStdVector<std::uint32_t> vertices;
        for (std::uint32_t i = 0; i < n; ++i) {
            point p;
            QX_CHECK(GetPosition(pl->polygon[i].number, p));
            std::uint32_t v = 0;
            QX_CHECK(store.FindOrAddVertex(p, 1e-5, v));
            vertices.push_back(v);
            QX_CHECK(QxFOIsOkay(vertices));
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint32_t e = 0;
            bool forward = true;
            // The modulo closes the polygon: with four corners the pairs are 0-1, 1-2, 2-3 and
            // 3-0. The edge may already exist from a neighbour in the other direction, and forward
            // reports which way this loop runs along it.
            QX_CHECK(store.FindOrAddStraightEdge(vertices[i], vertices[(i + 1) % n], 0.0, e, forward));
            QX_CHECK(store.AddLoopEdge(loop, true, e, forward));
        }
        index = loop;
        return 1000;
    }
    if (QxStep_edge_loop const* el = instance->Get_edge_loop()) {
        // The edge list is read through the path part of the same instance, so an edge_loop
        // without one is treated as a broken precondition. An empty list is refused before a loop
        // is added to the store.
        QxStep_path const* path = instance->Get_path();
        QX_CHECK_ASSERT(path);
        std::uint32_t const n = path->edge_list.size();
        if (n == 0)
            return QX_FAIL(1001);
        (void)el;
        std::uint32_t loop = 0;
        QX_CHECK(store.AddLoop(loop));
        for (std::uint32_t j = 0; j < n; ++j) {
            // A bound with orientation false is walked backwards, and each edge sense is flipped
            // as well. With edges a, b, c the loop becomes c, b, a, all reversed; doing just one
            // of the two would leave consecutive edges that do not join end to start.
            unsigned int const e = path->edge_list[orientation ? j : n - 1 - j].number;
            unsigned int edge = 0;
            bool sense = true;
            QX_CHECK(MakeEdge(e, edge, sense));
            if (!orientation)
                sense = !sense;
            QX_CHECK(store.AddLoopEdge(loop, true, edge, sense));
        }
        index = loop;
        return 1000;
    }
    return WrongReference(number, __LINE__);
}

long QxSpxStepProcessor::MakeFaceBound(unsigned int number, unsigned int& index)
{
    QxStepBase const* instance = Lookup(number);
    QxStep_face_bound const* bound = instance ? instance->Get_face_bound() : nullptr;
    if (!bound)
        return WrongReference(number, __LINE__);
    // The bound's own flag is handed to MakeLoop and resolved there, so the index alone describes
    // the result and no separate sense has to be returned.
    QX_CHECK(MakeLoop(bound->bound.number, bound->orientation, index));
    return 1000;
}

// Faces follow the same pattern as edges: the index names the stored face, and sameSense tells
// whether the reference uses it as stored or reversed.
long QxSpxStepProcessor::MakeFace(unsigned int number, unsigned int& index, bool& sameSense)
{
    QX_CHECK(MakeFaceChain(number, index, sameSense, 0));
    return 1000;
}

namespace {

// The face geometry, inverted when the face runs against its surface.
long my_FaceSurface(QxSpxStepProcessor& processor, QxStep_face_surface const* face,
                    QxStdAutoPtr<QxSpxSurface>& surface)
{
    // Process is asked for the surface behind the face, not for the face itself; the trimming is
    // left to the caller, which adds either store loops or trim loops.
    QX_CHECK(processor.Process(face->face_geometry.number, surface));
    if (!face->same_sense) {
        QxStdAutoPtr<QxSpxInvertedSurface> inverted(new QxSpxInvertedSurface());
        if (!inverted.get())
            return QX_FAIL(1002);
        QX_CHECK(inverted->SetBaseSurface(surface.get()));
        surface.reset(inverted.release());
    }
    return 1000;
}

} // namespace

long QxSpxStepProcessor::MakeFaceChain(unsigned int number, unsigned int& index, bool& sameSense, unsigned int depth)
{
    if (!currentAid)
        return QX_FAIL(1002);
    QxStepBase const* instance = Lookup(number);
    if (!QxStepIsA(instance, QxStepType_face))
        return WrongReference(number, __LINE__);
    // The orientation of an oriented_face is returned through sameSense and does not touch the
    // geometry. The same_sense flag of the face_surface is a different matter and is already built
    // into the surface by my_FaceSurface. Mixing the two would turn a face twice.
    if (QxStep_oriented_face const* oriented = instance->Get_oriented_face()) {
        if (depth >= MaxChainDepth) {
            QX_CHECK(Warn(QX_MESSAGE_WARNING, "Oriented face chain too deep at entity #%d; skipped", number));
            return QX_FAIL(2325);
        }
        // MaxChainDepth bounds the recursion because an oriented face can lead back to itself in a
        // malformed file. Past the limit the result is 2325, which ProcessBrep treats differently
        // from other failures.
        QX_CHECK(MakeFaceChain(oriented->face_element.number, index, sameSense, depth + 1));
        if (!oriented->orientation)
            sameSense = !sameSense;
        return 1000;
    }
    QxStep_face_surface const* face = instance->Get_face_surface();
    if (!face)
        return QX_FAIL(1001);
    QxStep_face const* plain = instance->Get_face();
    QX_CHECK_ASSERT(plain);
    QxStdAutoPtr<QxSpxSurface> surface;
    QX_CHECK(my_FaceSurface(*this, face, surface));
    // Bounds are collected in file order as store indices. One failing bound fails the whole face,
    // since leaving it out would silently fill a hole or drop the outer boundary.
    QxStdVector<std::uint32_t> loops;
    for (std::uint32_t i = 0; i < plain->bounds.size(); ++i) {
        unsigned int loop = 0;
        QX_CHECK(MakeFaceBound(plain->bounds[i].number, loop));
        loops.push_back(loop);
        QX_CHECK(QxFOIsOkay(loops));
    }
    QxSpxAttribute* attributes = nullptr;
    // Attributes are looked up under the number of the underlying face. When the reference came
    // through oriented faces, the recursion has already replaced their numbers, so a style
    // attached to such a wrapper is not fetched here.
    QX_CHECK(GetAttributes(number, attributes));
    std::uint32_t made = 0;
    // Unlike vertices and edges, faces are not looked up by entity number first, so every call
    // that gets this far adds a new face. The surface is released into the store in the same call.
    QX_CHECK(currentAid->GetComponents().AddNewFace(surface.release(), true, false, loops, 0.0, attributes, made));
    index = made;
    sameSense = true;
    // Later code relies on stored faces having a bounded surface, so the result is read back from
    // the store and tested rather than assumed.
    QxSpxSolidFace const* stored = currentAid->GetComponents().GetFace(made);
    QX_CHECK_ASSERT(stored && stored->p_surface && !stored->p_surface->IsInfinite());
    // The heartbeat is sent per finished face, and a status other than success from it stops the
    // import through the normal error path. The tracker is optional.
    if (tracker)
        QX_CHECK(tracker->Heartbeat());
    return 1000;
}

// The counterpart of MakeLoop for standalone trimmed surfaces: instead of store indices it joins
// the edge curves into one composite and wraps that in a trim loop. On success the caller owns the
// loop.
long QxSpxStepProcessor::GetLoop(unsigned int number, bool orientation, QxSpxTrimLoop*& loop)
{
    loop = nullptr;
    QxStepBase const* instance = Lookup(number);
    if (!instance)
        return QX_FAIL(1001);
    // A vertex loop bounds no area and has no curve to trim with. It succeeds with a null loop, so
    // callers have to test the pointer as well as the status.
    if (instance->Get_vertex_loop())
        return 1000;
    if (!instance->Get_edge_loop())
        return QX_FAIL(1001);
    QxStep_path const* path = instance->Get_path();
    QX_CHECK_ASSERT(path);
    std::uint32_t const n = path->edge_list.size();
    if (n == 0)
        return QX_FAIL(1001);
    QxStdAutoPtr<QxSpxCompositeCurve> composite(new QxSpxCompositeCurve());
    if (!composite.get())
        return QX_FAIL(1002);
    for (std::uint32_t j = 0; j < n; ++j) {
        // Each list entry must itself be an oriented_edge; a plain edge fails the loop here,
        // although MakeLoop would accept it.
        QxStepBase const* e = Lookup(path->edge_list[orientation ? j : n - 1 - j].number);
        QxStep_oriented_edge const* oriented = e ? e->Get_oriented_edge() : nullptr;
        if (!oriented)
            return QX_FAIL(1001);
        QxStdAutoPtr<QxSpxCurve> curve;
        QX_CHECK(Process(oriented->edge_element.number, curve));
        // The edge flag and the bound flag combine: equal values mean the curve is used as it is,
        // so .F. inside a bound that is also .F. runs forward because the two reversals cancel.
        // With .T. and .F. the curve has to run backwards.
        if (oriented->orientation == orientation) {
            QX_CHECK(composite->AddCurve(curve.get()));
            // The composite owns the curve after a successful AddCurve, hence the release. In the
            // other branch it holds a reversed copy, so the auto pointer keeps the original and
            // frees it at the end of the iteration.
            curve.release();
        } else {
            QX_CHECK(composite->AddReversedCopyOfCurve(curve.get()));
        }
    }
    // Even with the flags applied, segments may not join in files with wrong orientations. The
    // composite corrects them here, and the doubtful case is logged as a warning without rejecting
    // the loop.
    QX_CHECK(composite->FixupOrientations());
    if (composite->IsOrientationSuspect())
        QX_CHECK(logger.Send(QX_MESSAGE_WARNING, "Had to reverse segments in model space trim loop"));
    QxSpxTrimLoop* made = nullptr;
    // The composite is released after the call has succeeded; if the trim loop cannot be made, it
    // is still owned here and freed on return.
    QX_CHECK(MakeTrimLoop(composite.get(), nullptr, 2, true, made));
    composite.release();
    loop = made;
    return 1000;
}

// Turns a single face_surface into a trimmed surface without using the topology store or the
// current aid. Oriented faces are refused because this signature has no way to report their sense.
long QxSpxStepProcessor::MakeTrimmedSurfaceFromFace(unsigned int number, QxStdAutoPtr<QxSpxTrimmedSurface>& result)
{
    QxStepBase const* instance = Lookup(number);
    QxStep_face_surface const* face = instance ? instance->Get_face_surface() : nullptr;
    if (!face || instance->Get_oriented_face())
        return QX_FAIL(1001);
    QxStep_face const* plain = instance->Get_face();
    QX_CHECK_ASSERT(plain);
    QxStdAutoPtr<QxSpxSurface> surface;
    QX_CHECK(my_FaceSurface(*this, face, surface));
    QxSpxTrimmedSurface* trimmed = nullptr;
    QX_CHECK(::MakeTrimmedSurface(surface.get(), true, trimmed));
    surface.release();
    // From here the caller's pointer owns the surface, and trimmed is just a shorthand for it. A
    // later failure can therefore leave a surface in result whose trimming is incomplete, so the
    // returned status decides whether it may be used.
    result.reset(trimmed);
    bool any = false;
    for (std::uint32_t i = 0; i < plain->bounds.size(); ++i) {
        QxStepBase const* b = Lookup(plain->bounds[i].number);
        QxStep_face_bound const* bound = b ? b->Get_face_bound() : nullptr;
        if (!bound)
            return QX_FAIL(1001);
        QxSpxTrimLoop* loop = nullptr;
        QX_CHECK(GetLoop(bound->bound.number, bound->orientation, loop));
        // Vertex loops arrive as null and are not counted. A face bounded by nothing else, such as
        // a full sphere with a single pole vertex, keeps any at false and gets the natural
        // boundary of its surface below.
        if (loop) {
            QX_CHECK(trimmed->AddTrimLoop(loop, true));
            any = true;
        }
    }
    if (any)
        trimmed->MarkTrimLoopsCorrectlyOriented();
    else
        QX_CHECK(trimmed->NaturalOuterTrimLoop());
    // This comes after the loops because they can bound a surface that is infinite by itself, such
    // as a plane. One that is still infinite at this point is cut to a finite piece.
    if (trimmed->IsSurfaceInfinite())
        QX_CHECK(trimmed->BindInfiniteSurface());
    return 1000;
}

// ---------------------------------------------------------------------------
// Face lists
// ---------------------------------------------------------------------------

long GetStepBrepComponents(QxStepBase const* instance, QxStep_manifold_solid_brep const*& solid,
                           QxStep_brep_with_voids const*& voids)
{
    // In a complex instance the solid and its voids are separate partial records, so each has to
    // be extracted by type. A failed extraction sets piece to null and ends in the assertion
    // below.
    QxStepBase const* piece = instance;
    if (instance && instance->IsType(QxStepType_complex) &&
        ExtractClassInfo(instance, QxStepType_manifold_solid_brep, piece) != 1000)
        piece = nullptr;
    solid = piece ? piece->Get_manifold_solid_brep() : nullptr;
    QX_CHECK_ASSERT(solid);
    // Null means a solid without cavities, and callers test for it. In a complex instance a voids
    // record that is present but cannot be extracted is handled as having none.
    voids = nullptr;
    if (instance->IsType(QxStepType_complex)) {
        QxStepBase const* v = nullptr;
        if (IsClassInfoPresent(instance, QxStepType_brep_with_voids) &&
            ExtractClassInfo(instance, QxStepType_brep_with_voids, v) == 1000)
            voids = v->Get_brep_with_voids();
    } else {
        voids = instance->Get_brep_with_voids();
    }
    return 1000;
}

// Gathers face entity numbers without building anything, for the fallback paths that make faces
// one by one. Numbers are appended, so several shells can be collected into one list, and
// duplicates are kept.
long QxSpxStepProcessor::GetShellFaces(unsigned int number, QxStdVector<unsigned int>& faces) const
{
    QX_CHECK(GetShellFacesChain(number, faces, 0));
    return 1000;
}

long QxSpxStepProcessor::GetShellFacesChain(unsigned int number, QxStdVector<unsigned int>& faces,
                                            unsigned int depth) const
{
    QxStepBase const* instance = Lookup(number);
    // A missing shell, or one that is not a face set, adds nothing and still succeeds. The
    // fallback can then use the faces of the remaining shells.
    if (!instance)
        return 1000;
    // The shell orientation is dropped on the way down because the result is a flat list of face
    // numbers with no room for a sense.
    if (QxStep_oriented_closed_shell const* oriented = instance->Get_oriented_closed_shell()) {
        if (depth >= MaxChainDepth)
            return QX_FAIL(2325);
        QX_CHECK(GetShellFacesChain(oriented->closed_shell_element.number, faces, depth + 1));
        return 1000;
    }
    if (QxStep_oriented_open_shell const* oriented = instance->Get_oriented_open_shell()) {
        if (depth >= MaxChainDepth)
            return QX_FAIL(2325);
        QX_CHECK(GetShellFacesChain(oriented->open_shell_element.number, faces, depth + 1));
        return 1000;
    }
    QxStep_connected_face_set const* set = instance->Get_connected_face_set();
    if (!set)
        return 1000;
    for (std::uint32_t i = 0; i < set->cfs_faces.size(); ++i) {
        faces.push_back(set->cfs_faces[i].number);
        QX_CHECK(QxFOIsOkay(faces));
    }
    return 1000;
}

long QxSpxStepProcessor::GetBrepFaces(QxStep_manifold_solid_brep const* solid, QxStep_brep_with_voids const* voids,
                                      QxStdVector<unsigned int>& faces) const
{
    // The outer shell comes first, followed by the voids in file order. The solid must not be
    // null, which GetStepBrepComponents has already asserted.
    QX_CHECK(GetShellFaces(solid->outer.number, faces));
    if (voids)
        for (std::uint32_t i = 0; i < voids->voids.size(); ++i)
            QX_CHECK(GetShellFaces(voids->voids[i].number, faces));
    return 1000;
}

long QxSpxStepProcessor::GetShellBasedSurfaceModelFaces(QxStepBase const* instance,
                                                        QxStdVector<unsigned int>& faces) const
{
    QxStep_shell_based_surface_model const* model = instance ? instance->Get_shell_based_surface_model() : nullptr;
    QX_CHECK_ASSERT(model);
    for (std::uint32_t i = 0; i < model->sbsm_boundary.size(); ++i)
        QX_CHECK(GetShellFaces(model->sbsm_boundary[i].number, faces));
    return 1000;
}

// ---------------------------------------------------------------------------
// Shells and B-reps
// ---------------------------------------------------------------------------

long QxSpxStepProcessor::GetOrientedShell(unsigned int number, QxStdAutoPtr<QxSpxShell>& shell, bool& orientation)
{
    QX_CHECK(GetOrientedShellChain(number, shell, orientation, 0));
    return 1000;
}

long QxSpxStepProcessor::GetOrientedShellChain(unsigned int number, QxStdAutoPtr<QxSpxShell>& shell,
                                               bool& orientation, unsigned int depth)
{
    QxStepBase const* instance = Lookup(number);
    if (!instance)
        return QX_FAIL(1001);
    QxStep_oriented_closed_shell const* oriented = instance->Get_oriented_closed_shell();
    // The recursion ends at the first entity that is not an oriented_closed_shell; its shell is
    // made as stored with orientation true. Each wrapper with .F. then flips the flag on return,
    // while the shell and its faces stay unchanged.
    if (!oriented) {
        QX_CHECK(Process(number, shell));
        orientation = true;
        return 1000;
    }
    if (depth >= MaxChainDepth) {
        QX_CHECK(Warn(QX_MESSAGE_WARNING, "Oriented shell chain too deep at entity #%d; skipped", number));
        return QX_FAIL(2325);
    }
    QX_CHECK(GetOrientedShellChain(oriented->closed_shell_element.number, shell, orientation, depth + 1));
    if (!oriented->orientation)
        orientation = !orientation;
    return 1000;
}

// All or nothing: the first face that cannot be made fails the shell. MakeShellPieces is the
// tolerant variant for when this has gone wrong.
long QxSpxStepProcessor::MakeShell(unsigned int number, QxStepBase const* instance, QxStdAutoPtr<QxSpxShell>& shell)
{
    if (!currentAid)
        return QX_FAIL(1002);
    (void)number;
    QxStep_connected_face_set const* set = instance ? instance->Get_connected_face_set() : nullptr;
    QX_CHECK_ASSERT(set);
    QxStdVector<QxSpxFaceUse> uses;
    for (std::uint32_t i = 0; i < set->cfs_faces.size(); ++i) {
        unsigned int face = 0;
        bool sense = true;
        QX_CHECK(MakeFace(set->cfs_faces[i].number, face, sense));
        // A shell stores uses, meaning a face index plus a sense, and not the faces themselves.
        // That is why it is constructed on the components of the same aid that MakeFace has just
        // filled; the indices mean nothing in another store.
        uses.push_back(QxSpxFaceUse(face, sense));
        QX_CHECK(QxFOIsOkay(uses));
        if (tracker)
            QX_CHECK(tracker->Heartbeat());
    }
    QxStdAutoPtr<QxSpxShell> made(new QxSpxShell(currentAid->GetComponents()));
    if (!made.get())
        return QX_FAIL(1002);
    if ((uses.size() == 0))
        return QX_FAIL(1001);
    QX_CHECK(made->SetFaces(uses));
    shell.reset(made.release());
    return 1000;
}

long QxSpxStepProcessor::MakeShellPieces(unsigned int, QxStepBase const* instance, QxStdVector<QxSpxShell*>& pieces)
{
    if (!currentAid)
        return QX_FAIL(1002);
    QxStep_connected_face_set const* set = instance ? instance->Get_connected_face_set() : nullptr;
    QX_CHECK_ASSERT(set);
    for (std::uint32_t i = 0; i < set->cfs_faces.size(); ++i) {
        unsigned int const number = set->cfs_faces[i].number;
        unsigned int face = 0;
        bool sense = true;
        // A bad face is reported and skipped, so the result can hold fewer shells than the set has
        // faces, or none at all. Success does not promise any pieces.
        if (MakeFace(number, face, sense) != 1000) {
            QX_CHECK(Warn(QX_MESSAGE_ERROR, "Unable to make face #%d", number));
            continue;
        }
        QxStdAutoPtr<QxSpxShell> shell(new QxSpxShell(currentAid->GetComponents()));
        if (!shell.get())
            return QX_FAIL(1002);
        QxStdVector<QxSpxFaceUse> uses;
        uses.push_back(QxSpxFaceUse(face, sense));
        QX_CHECK(QxFOIsOkay(uses));
        if (shell->SetFaces(uses) != 1000) {
            QX_CHECK(Warn(QX_MESSAGE_ERROR, "Unable to do anything useful with face #%d", number));
            continue;
        }
        pieces.push_back(shell.get());
        QX_CHECK(QxFOIsOkay(pieces));
        // The pointer is released after the vector has been checked, so a failed push_back does
        // not leak the shell. The pieces in the vector belong to the caller, which has to delete
        // them even when this function fails.
        shell.release();
    }
    return 1000;
}

long QxSpxStepProcessor::MakeExplodedFaces(unsigned int number, QxStdVector<unsigned int> const& faces,
                                           Result& result)
{
    if (!currentAid)
        return QX_FAIL(1002);
    QxStdAutoPtr<QxSpxBrep> brep(new QxSpxBrep(currentAid->GetComponents()));
    if (!brep.get())
        return QX_FAIL(1002);
    // The object stays in scope until the function returns, so it is in force for every MakeFace
    // call in the loop.
    QxSpxSCALookupSuppressor<unsigned int> suppress(*currentAid);
    for (std::uint32_t i = 0; i < faces.size(); ++i) {
        unsigned int face = 0;
        bool sense = true;
        if (MakeFace(faces[i], face, sense) != 1000)
            continue;
        (void)brep->AddOpenFace(face, sense);
    }
    // Single failures are passed over in the loop, so this is where a total failure shows: without
    // at least one open shell there is nothing to return.
    if (!brep->IsOpenShell() || (brep->GetOpenShells().size() == 0))
        return QX_FAIL(1001);
    QxSpxExplodedProperty* mark = new QxSpxExplodedProperty();
    if (!mark)
        return QX_FAIL(1002);
    brep->AddAttribute(mark);
    QX_CHECK(AddAttributesToObject(number, brep.get()));
    result.reset(brep.release());
    return 1000;
}

long QxSpxStepProcessor::ProcessBrep(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_manifold_solid_brep const* solid = nullptr;
    QxStep_brep_with_voids const* voids = nullptr;
    QX_CHECK(GetStepBrepComponents(instance, solid, voids));
    QX_CHECK(ProcessBrep(number, solid, voids, result));
    return 1000;
}

long QxSpxStepProcessor::ProcessBrep(unsigned int number, QxStep_manifold_solid_brep const* solid,
                                     QxStep_brep_with_voids const* voids, Result& result)
{
    // The strict attempt comes first. On failure it has left result alone, because result is
    // assigned in its last step, so the fallback starts from a clean slot.
    long const status = ProcessBrepInternal(number, solid, voids, result);
    if (status == 1000)
        return 1000;
    // 2325 is the status of a reference chain that is too deep. The face collection below would
    // follow the same shell chain into the same limit, so the status is passed on without trying.
    if (status == 2325)
        return QX_FAIL(status);
    QX_CHECK(logger.SendWithReason(QX_MESSAGE_ERROR, "Unable to create brep", status));
    QX_CHECK(logger.Send(QX_MESSAGE_INFO, "Creating trimmed surfaces from brep faces"));
    QxStdVector<unsigned int> faces;
    QX_CHECK(GetBrepFaces(solid, voids, faces));
    QX_CHECK(MakeExplodedFaces(number, faces, result));
    return 1000;
}

long QxSpxStepProcessor::ProcessBrepInternal(unsigned int number, QxStep_manifold_solid_brep const* solid,
                                             QxStep_brep_with_voids const* voids, Result& result)
{
    QX_CHECK_ASSERT(solid);
    // Each B-rep gets its own aid, so entity numbers processed for another body are not reused as
    // indices here. The guard takes the aid back on every way out, and since it is declared before
    // the B-rep and the shells, those are destroyed first.
    QX_CHECK(PushFreshAid());
    PopSCAStackOnDestruction guard(currentAid, aidStack);
    QxStdAutoPtr<QxSpxBrep> brep(new QxSpxBrep(currentAid->GetComponents()));
    if (!brep.get())
        return QX_FAIL(1002);
    QxStdAutoPtr<QxSpxShell> outer;
    bool orientation = true;
    QX_CHECK(GetOrientedShell(solid->outer.number, outer, orientation));
    QX_CHECK(brep->Create(outer.release(), orientation, false));
    if (voids)
        for (std::uint32_t i = 0; i < voids->voids.size(); ++i) {
            QxStdAutoPtr<QxSpxShell> shell;
            bool o = true;
            QX_CHECK(GetOrientedShell(voids->voids[i].number, shell, o));
            // A void is an oriented shell turned against the closed shell that
            // bounds the cavity; a file that names the closed shell itself
            // means the same cavity, so its shell is turned as well.
            QxStepBase const* given = Lookup(voids->voids[i].number);
            // Worked through: an oriented shell with .F. arrives as false and is kept, while a
            // plain closed shell arrives as true and becomes false. Both describe the same cavity.
            if (given && !given->Get_oriented_closed_shell())
                o = !o;
            QX_CHECK(brep->AddVoidShell(shell.release(), o, false));
        }
    QX_CHECK(AddAttributesToObject(number, brep.get()));
    result.reset(brep.release());
    return 1000;
}

long QxSpxStepProcessor::ProcessOpenShell(unsigned int number, QxStepBase const* instance, Result& result)
{
    if (!currentAid)
        return QX_FAIL(1002);
    QX_CHECK_ASSERT(!QxStepIsA(instance, QxStepType_oriented_open_shell) &&
                    QxStepIsA(instance, QxStepType_open_shell));
    QxStdAutoPtr<QxSpxBrep> brep(new QxSpxBrep(currentAid->GetComponents()));
    if (!brep.get())
        return QX_FAIL(1002);
    QxStdAutoPtr<QxSpxShell> shell;
    long status = MakeShell(number, instance, shell);
    if (status == 1000) {
        // The entity type is just a claim, so the geometry decides. A shell without free borders
        // becomes a closed B-rep with a warning, and the import continues.
        if (!shell->IsClosed()) {
            status = brep->CreateOpenShell(shell.get());
        } else {
            QX_CHECK(Warn(QX_MESSAGE_WARNING, "Open shell #%d is actually closed", number));
            QX_CHECK(logger.Send(QX_MESSAGE_INFO, "Creating as closed B-rep"));
            status = brep->Create(shell.release(), true, false);
        }
    }
    if (status != 1000) {
        QxStdString text;
        QX_CHECK(QxStepFormat(text, "Unable to create open shell #%d", number));
        QX_CHECK(logger.SendWithReason(QX_MESSAGE_ERROR, text, status));
        QX_CHECK(logger.Send(QX_MESSAGE_INFO, "Trying to create individual faces"));
        // The failed attempt may have left the B-rep partly filled, so the fallback begins with a
        // new one on the same components.
        brep.reset(new QxSpxBrep(currentAid->GetComponents()));
        if (!brep.get())
            return QX_FAIL(1002);
        QxStdVector<QxSpxShell*> pieces;
        long const made = MakeShellPieces(number, instance, pieces);
        long created = 1000;
        if (made == 1000 && !(pieces.size() == 0))
            created = brep->CreateOpenShell(pieces, true);
        // The pieces are deleted before either status is checked; checking first would leave them
        // behind on failure.
        for (std::uint32_t i = 0; i < pieces.size(); ++i)
            delete pieces[i];
        QX_CHECK(made);
        QX_CHECK(created);
    }
    // A good status does not prove there is geometry. If every face was skipped in
    // MakeShellPieces, pieces is empty, created stays 1000 and the B-rep has no faces, which has
    // to count as a failure.
    QxStdVector<QxSpxShell const*> shells;
    QX_CHECK(brep->GetShells(shells));
    bool anyFace = false;
    for (std::uint32_t i = 0; i < shells.size(); ++i)
        if (shells[i] && !(shells[i]->GetFaces().size() == 0))
            anyFace = true;
    if (!anyFace)
        return QX_FAIL(1001);
    QX_CHECK(AddAttributesToObject(number, brep.get()));
    result.reset(brep.release());
    return 1000;
}

long QxSpxStepProcessor::ProcessClosedShell(unsigned int number, QxStepBase const* instance, Result& result)
{
    QX_CHECK_ASSERT(!QxStepIsA(instance, QxStepType_oriented_closed_shell) &&
                    QxStepIsA(instance, QxStepType_closed_shell));
    QxStdAutoPtr<QxSpxShell> shell;
    QX_CHECK(MakeShell(number, instance, shell));
    // The result is the bare shell and not a B-rep. The surface model code below recognises it by
    // its major type and decides itself how to wrap it.
    QX_CHECK(AddAttributesToObject(number, shell.get()));
    result.reset(shell.release());
    return 1000;
}

long QxSpxStepProcessor::ProcessShellBasedSurfaceModel(unsigned int number, QxStepBase const* instance,
                                                       Result& result)
{
    // Same scheme as for B-reps: the strict attempt first, then loose faces from all boundary
    // shells. Here every failure status leads to the fallback.
    long const status = ProcessShellBasedSurfaceModelInternal(number, instance, result);
    if (status == 1000)
        return 1000;
    QX_CHECK(logger.SendWithReason(QX_MESSAGE_ERROR, "Unable to create shell based surface model", status));
    QX_CHECK(logger.Send(QX_MESSAGE_INFO, "Creating trimmed surfaces from shell faces"));
    QxStdVector<unsigned int> faces;
    QX_CHECK(GetShellBasedSurfaceModelFaces(instance, faces));
    QX_CHECK(MakeExplodedFaces(number, faces, result));
    return 1000;
}

long QxSpxStepProcessor::ProcessShellBasedSurfaceModelInternal(unsigned int number, QxStepBase const* instance,
                                                               Result& result)
{
    QxStep_shell_based_surface_model const* model = instance ? instance->Get_shell_based_surface_model() : nullptr;
    QX_CHECK_ASSERT(model);
    if (!currentAid)
        return QX_FAIL(1002);
    QxStdAutoPtr<QxSpxAssembly> assembly(new QxSpxAssembly());
    // Open shells from all boundaries are gathered in this one B-rep, while closed ones become
    // separate assembly members. Two open shells and one closed shell thus give an assembly of two
    // objects.
    QxStdAutoPtr<QxSpxBrep> open(new QxSpxBrep(currentAid->GetComponents()));
    if (!assembly.get() || !open.get())
        return QX_FAIL(1002);
    for (std::uint32_t i = 0; i < model->sbsm_boundary.size(); ++i) {
        unsigned int const element = model->sbsm_boundary[i].number;
        Result made;
        if (Process(element, made) == 1000) {
            // The major type selects the static_casts below: 8 is handled as a shell and 9 as a
            // B-rep. If these values ever change, the casts would go to the wrong class without a
            // compiler error.
            int const major = made->GetMajorType();
            if (major == 8) {
                QxSpxShell* shell = static_cast<QxSpxShell*>(made.release());
                if (!shell->IsClosed()) {
                    QX_CHECK(open->AddOpenShell(shell, false));
                } else {
                    QxStdAutoPtr<QxSpxBrep> closed(new QxSpxBrep(currentAid->GetComponents()));
                    if (!closed.get()) {
                        delete shell;
                        return QX_FAIL(1002);
                    }
                    QX_CHECK(closed->Create(shell, true, false));
                    QX_CHECK(assembly->AddObject(closed.get()));
                    closed.release();
                }
                continue;
            }
            if (major == 9) {
                QxSpxBrep* brep = static_cast<QxSpxBrep*>(made.get());
                if (brep->IsOpenShell()) {
                    // These shells still belong to the B-rep in made, which is destroyed at the
                    // end of the iteration. They are therefore added with true, in contrast to the
                    // shell above, which was released first and is added with false.
                    for (std::uint32_t k = 0; k < brep->GetOpenShells().size(); ++k)
                        QX_CHECK(open->AddOpenShell(brep->GetOpenShells()[k], true));
                    continue;
                }
            }
            QX_CHECK(assembly->AddObject(made.get()));
            made.release();
            continue;
        }
        // One bad boundary does not spoil the model: its faces are added as an exploded object and
        // the loop goes on. The whole function fails if even that yields nothing.
        QX_CHECK(Warn(QX_MESSAGE_WARNING, "In shell based surface model #%d, unable to process entity #%d", number,
                      element));
        QX_CHECK(logger.Send(QX_MESSAGE_INFO, "Making unconnected faces for entity"));
        QxStdVector<unsigned int> faces;
        QX_CHECK(GetShellFaces(element, faces));
        Result exploded;
        QX_CHECK(MakeExplodedFaces(number, faces, exploded));
        QX_CHECK(assembly->AddObject(exploded.get()));
        exploded.release();
    }
    // The collecting B-rep joins the assembly last and only when it holds something; otherwise its
    // auto pointer frees it and no empty member appears.
    if (!(open->GetOpenShells().size() == 0)) {
        QX_CHECK(assembly->AddObject(open.get()));
        open.release();
    }
    QxStdAutoPtr<QxSpxAssemblyInstance> made(new QxSpxAssemblyInstance(assembly.get()));
    if (!made.get())
        return QX_FAIL(1002);
    // The instance has taken over the assembly by now. Releasing before the null test would lose
    // the assembly if the instance could not be allocated.
    assembly.release();
    QX_CHECK(AddAttributesToObject(number, made.get()));
    result.reset(made.release());
    return 1000;
}

long QxSpxStepProcessor::ProcessCurveBoundedSurface(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_curve_bounded_surface const* cbs = instance ? instance->Get_curve_bounded_surface() : nullptr;
    QX_CHECK_ASSERT(cbs);
    QxStdAutoPtr<QxSpxSurface> basis;
    QX_CHECK(Process(cbs->basis_surface.number, basis));
    QxSpxTrimmedSurface* made = nullptr;
    QX_CHECK(::MakeTrimmedSurface(basis.get(), true, made));
    basis.release();
    QxStdAutoPtr<QxSpxTrimmedSurface> trimmed(made);
    // With implicit_outer the file gives no outer boundary, and the natural edge of the basis
    // surface takes its place. It is added before the listed boundaries, which are then the inner
    // ones.
    if (cbs->implicit_outer)
        QX_CHECK(trimmed->NaturalOuterTrimLoop());
    for (std::uint32_t i = 0; i < cbs->boundaries.size(); ++i) {
        unsigned int const b = cbs->boundaries[i].number;
        QxStepBase const* boundary = Lookup(b);
        if (!boundary)
            return QX_FAIL(1001);
        QxStdAutoPtr<QxSpxCurve> curve;
        QX_CHECK(Process(b, curve));
        QxSpxTrimLoop* loop = nullptr;
        QX_CHECK(MakeTrimLoop(curve.get(), nullptr, 0, true, loop));
        curve.release();
        // The boundary's entity type decides its role. A curve not marked as an outer boundary is
        // added as an ordinary trim loop.
        if (QxStepIsA(boundary, QxStepType_outer_boundary_curve))
            QX_CHECK(trimmed->AddOuterTrimLoop(loop, true));
        else
            QX_CHECK(trimmed->AddTrimLoop(loop, true));
    }
    if (!(isProEngineer && trimmed->AreTrimLoopsCorrectlyOrdered()))
        trimmed->MarkTrimLoopsCorrectlyOriented();
    QX_CHECK(AddAttributesToObject(number, trimmed.get()));
    result.reset(trimmed.release());
    return 1000;
}
