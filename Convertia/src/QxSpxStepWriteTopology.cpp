// Topology of the STEP export: B-reps as advanced B-rep or manifold surface
// shape representations, over shared vertex points and edge curves.

#include "QxSpxStepWrite.h"
#include "QxSpxCollection.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"
#include "QxSpxStepWriteInternal.h"

// Exports the brep with exact edge curves. The lambda lets QX_CHECK return from inside the guard,
// so a failed step comes back as its own status, while a bad_alloc thrown anywhere below becomes
// 1002.
long QxSpxStepCreator::WriteBrep(QxSpxBrep const* brep)
{
    return QxStepGuarded([&]() -> long {
        QX_CHECK(WriteBrepInternal(brep, false));
        return 1000;
    });
}

// Same path as WriteBrep, but with poly set, so WriteLoop emits each loop as a polygon of corner
// points and no edge curves are written.
long QxSpxStepCreator::WritePolyBrep(QxSpxBrep const* brep)
{
    return QxStepGuarded([&]() -> long {
        QX_CHECK(WriteBrepInternal(brep, true));
        return 1000;
    });
}

// Writes the geometry first, then the product definition shape, then the link that joins the two,
// because the link needs both instance numbers.
long QxSpxStepCreator::WriteBrepInternal(QxSpxBrep const* brep, bool poly)
{
    if (!brep)
        return QX_FAIL(1006);
    // The two maps are keyed by plain vertex and edge indices, which mean something only within
    // one component store. Breps that share a store reuse the instances already written; for a
    // different store the maps must be emptied, or index 5 would resolve to a point of the
    // previous brep.
    if (components != brep->GetComponents()) {
        components = brep->GetComponents();
        vertexNumbers.clear();
        edgeNumbers.clear();
    }
    unsigned int representation = 0;
    if (brep->IsOpenShell())
        QX_CHECK(WriteManifoldSurfaceShapeRepresentation(brep, poly, representation));
    else
        QX_CHECK(WriteAdvancedBrepShapeRepresentation(brep, poly, representation));
    unsigned int shape = 0;
    QX_CHECK(WriteProductDefinitionShape(shape));
    unsigned int link = 0;
    QX_CHECK(WriteShapeDefinitionRepresentation(shape, representation, link));
    return 1000;
}

long QxSpxStepCreator::WriteAdvancedBrepShapeRepresentation(QxSpxBrep const* brep, bool poly, unsigned int& number)
{
    qx_assert(!brep->IsOpenShell(), "QxSpxStepWrite", __LINE__);
    QxStepColorMapper mapper(*this);
    advancedFaces = true;
    unsigned int solid = 0;
    // The solid must be stored before the representation can list it as an item and before
    // WriteColors can refer to it by number.
    QX_CHECK(WriteBrep(brep->GetComponents(), brep, poly, solid));
    QX_MAKE(representation, advanced_brep_shape_representation);
    QX_CHECK(QxStepAppend(representation->items, QxStepPointer(solid)));
    unsigned int context = 0;
    QX_CHECK(WriteGeometryContext(context));
    representation->context_of_items = context;
    QX_CHECK(WriteColors(brep, solid));
    QX_STORE(representation, number);
    advancedFaces = false;
    return 1000;
}

long QxSpxStepCreator::WriteManifoldSurfaceShapeRepresentation(QxSpxBrep const* brep, bool poly,
                                                               unsigned int& number)
{
    qx_assert(brep->IsOpenShell(), "QxSpxStepWrite", __LINE__);
    advancedFaces = true;
    unsigned int model = 0;
    QX_CHECK(WriteOpenShells(brep, poly, model));
    QX_MAKE(representation, manifold_surface_shape_representation);
    QX_CHECK(QxStepAppend(representation->items, QxStepPointer(model)));
    unsigned int context = 0;
    QX_CHECK(WriteGeometryContext(context));
    representation->context_of_items = context;
    QX_STORE(representation, number);
    advancedFaces = false;
    return 1000;
}

// Turns the closed shells into one solid: a single shell gives manifold_solid_brep, while three
// shells give brep_with_voids with one outer shell and two voids.
long QxSpxStepCreator::WriteBrep(QxSpxSolidComponents const& store, QxSpxBrep const* brep, bool poly,
                                 unsigned int& number)
{
    qx_assert(!brep->IsOpenShell(), "QxSpxStepWrite", __LINE__);
    QxStdVector<QxStdPair<QxSpxShell*, bool> > const& shells = brep->GetClosedShells();
    // Shell 0 is taken as the outer boundary without further search, so a brep in another order,
    // or one with no shells, is refused with 1001.
    if (!brep->IsOuterShellFirst() || shells.size() == 0)
        return QX_FAIL(1001);
    unsigned int outer = 0;
    QX_CHECK(WriteOrientedShell(store, true, shells[0].first, shells[0].second, poly, outer));
    if (shells.size() == 1) {
        QX_MAKE(solid, manifold_solid_brep);
        solid->outer = outer;
        // The name has to be set before QX_STORE, which releases the wrapper and leaves the local
        // object empty.
        QX_CHECK(WriteName(brep, solid.Get()));
        QX_STORE(solid, number);
        return 1000;
    }
    QX_MAKE(solid, brep_with_voids);
    solid->outer = outer;
    for (std::uint32_t i = 1; i < shells.size(); ++i) {
        unsigned int shell = 0;
        QX_CHECK(WriteOrientedShell(store, false, shells[i].first, shells[i].second, poly, shell));
        QX_CHECK(QxStepAppend(solid->voids, QxStepPointer(shell)));
    }
    QX_CHECK(WriteName(brep, solid.Get()));
    QX_STORE(solid, number);
    return 1000;
}

long QxSpxStepCreator::WriteOpenShells(QxSpxBrep const* brep, bool poly, unsigned int& number)
{
    qx_assert(brep->IsOpenShell(), "QxSpxStepWrite", __LINE__);
    QxStepColorMapper mapper(*this);
    // The model stays owned by this local until QX_STORE, so an early return from a failing shell
    // deletes it.
    QX_MAKE(model, shell_based_surface_model);
    QxStdVector<QxSpxShell*> const& shells = brep->GetOpenShells();
    for (std::uint32_t i = 0; i < shells.size(); ++i) {
        unsigned int shell = 0;
        QX_CHECK(WriteOpenShell(brep->GetComponents(), shells[i], poly, shell));
        QX_CHECK(QxStepAppend(model->sbsm_boundary, QxStepPointer(shell)));
    }
    QX_CHECK(WriteName(brep, model.Get()));
    unsigned int made = 0;
    QX_STORE(model, made);
    // Colours refer to the stored model, so they follow QX_STORE; the caller's number is set only
    // once they have succeeded too.
    QX_CHECK(WriteColors(brep, made));
    number = made;
    return 1000;
}

// The outer shell is written directly as a closed_shell, whereas a void is wrapped in an
// oriented_closed_shell that reverses its element.
long QxSpxStepCreator::WriteOrientedShell(QxSpxSolidComponents const& store, bool outer, QxSpxShell const* shell,
                                          bool orientation, bool poly, unsigned int& number)
{
    if (outer) {
        QX_CHECK(WriteClosedShell(store, shell, orientation, poly, number));
        return 1000;
    }
    QX_MAKE(oriented, oriented_closed_shell);
    unsigned int element = 0;
    // The element is written with the opposite sense and the wrapper's false orientation turns it
    // back. A void shell with orientation true has its faces written flipped, and the two
    // reversals together give the original direction.
    QX_CHECK(WriteClosedShell(store, shell, !orientation, poly, element));
    oriented->closed_shell_element = element;
    oriented->orientation = false;
    QX_STORE(oriented, number);
    return 1000;
}

long QxSpxStepCreator::WriteClosedShell(QxSpxSolidComponents const& store, QxSpxShell const* shell, bool same,
                                        bool poly, unsigned int& number)
{
    QX_MAKE(made, closed_shell);
    QX_CHECK(FillInConnectedFaceSet(store, shell, same, poly, made.Get()));
    QX_STORE(made, number);
    return 1000;
}

long QxSpxStepCreator::WriteOpenShell(QxSpxSolidComponents const& store, QxSpxShell const* shell, bool poly,
                                      unsigned int& number)
{
    QX_MAKE(made, open_shell);
    // Open shells come without an orientation flag, so each face keeps the sense stored in its
    // face use.
    QX_CHECK(FillInConnectedFaceSet(store, shell, true, poly, made.Get()));
    QX_STORE(made, number);
    return 1000;
}

// Works on the shared base data of closed_shell and open_shell, so both kinds are filled by the
// same loop. The caller keeps ownership of data and stores it afterwards.
long QxSpxStepCreator::FillInConnectedFaceSet(QxSpxSolidComponents const& store, QxSpxShell const* shell, bool same,
                                              bool poly, QxStep_connected_face_set* data)
{
    if (!shell)
        return QX_FAIL(1006);
    QxStdVector<QxSpxFaceUse> const& faces = shell->GetFaces();
    data->cfs_faces.Reserve(faces.size());
    for (std::uint32_t i = 0; i < faces.size(); ++i) {
        QxSpxSolidFace const* face = store.GetFace(faces[i].first);
        if (!face)
            return QX_FAIL(1006);
        unsigned int made = 0;
        // With same false each face use is inverted: a face stored as true is written as false,
        // which reverses the whole shell.
        QX_CHECK(WriteFace(store, face, same ? faces[i].second : !faces[i].second, poly, made));
        QX_CHECK(QxStepAppend(data->cfs_faces, QxStepPointer(made)));
    }
    return 1000;
}

long QxSpxStepCreator::WriteFace(QxSpxSolidComponents const& store, QxSpxSolidFace const* face, bool orientation,
                                 bool poly, unsigned int& number)
{
    QxSpxSurface const* surface = face->p_surface;
    bool sense = true;
    // Inverted surfaces are peeled off rather than written, each one toggling sense. One inversion
    // leaves sense false, two nested ones bring it back to true.
    while (surface && surface->GetMinorType() == 14) {
        surface = static_cast<QxSpxInvertedSurface const*>(surface)->GetBaseSurface();
        sense = !sense;
    }
    // Catches both a face without a surface and an inverted surface whose base is null.
    if (!surface)
        return QX_FAIL(1006);
    QX_MAKE(made, advanced_face);
    made->bounds.resize(face->p_loops.size());
    QX_CHECK(QxFOIsOkay(made->bounds));
    for (std::uint32_t i = 0; i < face->p_loops.size(); ++i) {
        QxSpxSolidLoop const* loop = store.GetLoop(face->p_loops[i]);
        if (!loop)
            return QX_FAIL(1006);
        unsigned int bound = 0;
        // Only the first loop can become the face_outer_bound, and only if the face marks it so;
        // otherwise all loops are plain face_bounds.
        if (i == 0 && face->p_first_loop_outer)
            QX_CHECK(WriteOuterBounds(store, loop, orientation, poly, bound));
        else
            QX_CHECK(WriteBounds(store, loop, orientation, poly, bound));
        made->bounds[i] = bound;
    }
    unsigned int geometry = 0;
    QX_CHECK(WriteSurface(surface, geometry));
    made->face_geometry = geometry;
    // Combines the use of the face with the inversions removed above. A forward use of a
    // once-inverted surface gives true == false, so same_sense is false; a reversed use of that
    // surface gives true.
    made->same_sense = orientation == sense;
    QX_CHECK(WriteName(face->p_attributes.get(), made.Get()));
    unsigned int faceNumber = 0;
    QX_STORE(made, faceNumber);
    number = faceNumber;
    if (faceColours) {
        if (QxSpxColor const* colour = FindAttribute<QxSpxColor>(face->p_attributes.get())) {
            // Colours are keyed by the number of the stored face, hence the lookup after QX_STORE.
            // The map status is checked before the new entry is filled.
            point& rgb = (*faceColours)[faceNumber];
            QX_CHECK(QxFOIsOkay(*faceColours));
            rgb.x = colour->GetRed();
            rgb.y = colour->GetGreen();
            rgb.z = colour->GetBlue();
        }
    }
    return 1000;
}

// A face_outer_bound or a face_bound over the loop.
template <class Wrapper, class Data>
static long WriteBound(QxSpxStepCreator& creator, QxSpxSolidComponents const& store, QxSpxSolidLoop const* loop,
                       bool orientation, bool poly, unsigned int& number)
{
    // QX_MAKE builds type names from an entity name, which cannot work with template parameters,
    // so its steps are spelled out here.
    QxStepMade<Wrapper, Data> made;
    if (!made.Ok())
        return QX_FAIL(1002);
    unsigned int bound = 0;
    QX_CHECK(creator.WriteLoop(store, loop, poly, bound));
    made->bound = bound;
    made->orientation = orientation;
    QX_CHECK(creator.CheckAndStore(made.Release(), number));
    return 1000;
}

long QxSpxStepCreator::WriteOuterBounds(QxSpxSolidComponents const& store, QxSpxSolidLoop const* loop,
                                        bool orientation, bool poly, unsigned int& number)
{
    // The extra parentheses keep the comma between the template arguments from splitting the macro
    // argument.
    QX_CHECK((WriteBound<QxStepBase_face_outer_bound, QxStep_face_outer_bound>(*this, store, loop, orientation, poly,
                                                                                number)));
    return 1000;
}

long QxSpxStepCreator::WriteBounds(QxSpxSolidComponents const& store, QxSpxSolidLoop const* loop, bool orientation,
                                   bool poly, unsigned int& number)
{
    QX_CHECK((WriteBound<QxStepBase_face_bound, QxStep_face_bound>(*this, store, loop, orientation, poly, number)));
    return 1000;
}

// Picks one of three forms: vertex_loop for a loop that is a single vertex, poly_loop when poly is
// set, edge_loop otherwise.
long QxSpxStepCreator::WriteLoop(QxSpxSolidComponents const& store, QxSpxSolidLoop const* loop, bool poly,
                                 unsigned int& number)
{
    QxStdVector<QxSpxSolidEdgeUse*> const& uses = loop->p_edge_uses;
    if (loop->IsVertexLoop()) {
        // A single vertex spans no polygon, so poly output rejects such a loop with 1001.
        if (poly)
            return QX_FAIL(1001);
        QX_MAKE(made, vertex_loop);
        unsigned int vertex = 0;
        // In a vertex loop the index of the first use names a vertex, not an edge.
        QX_CHECK(WriteVertex(store, uses[0]->p_index, vertex));
        made->loop_vertex = vertex;
        QX_STORE(made, number);
        return 1000;
    }
    if (poly) {
        QX_MAKE(made, poly_loop);
        for (std::uint32_t i = 0; i < uses.size(); ++i) {
            QxSpxSolidEdgeUse const* use = uses[i];
            // Uses that are not edges are skipped, as their index must not be looked up as an
            // edge.
            if (!use->p_is_edge)
                continue;
            QxSpxSolidEdge const* edge = store.GetEdge(use->p_index);
            if (!edge)
                return QX_FAIL(1006);
            // Each edge adds only the corner where its traversal begins, since the next edge
            // supplies the other end. An edge from vertex 3 to vertex 7 adds 3 when used forward
            // and 7 when used reversed.
            point const corner = store.GetVertex(use->p_sense ? edge->p_start_vertex : edge->p_end_vertex);
            unsigned int made_point = 0;
            QX_CHECK(WritePoint(&corner, made_point));
            QX_CHECK(QxStepAppend(made->polygon, QxStepPointer(made_point)));
        }
        if (made->polygon.size() == 0)
            return QX_FAIL(1001);
        QX_STORE(made, number);
        return 1000;
    }
    QX_MAKE(made, edge_loop);
    for (std::uint32_t i = 0; i < uses.size(); ++i) {
        if (!uses[i]->p_is_edge)
            continue;
        unsigned int oriented = 0;
        QX_CHECK(WriteEdgeUse(store, uses[i], oriented));
        QX_CHECK(QxStepAppend(made->edge_list, QxStepPointer(oriented)));
    }
    if (made->edge_list.size() == 0)
        return QX_FAIL(1001);
    QX_STORE(made, number);
    return 1000;
}

// Each use gets its own oriented_edge, but WriteEdge returns the same edge_curve for the same
// index, so neighbouring faces meet in one shared edge.
long QxSpxStepCreator::WriteEdgeUse(QxSpxSolidComponents const& store, QxSpxSolidEdgeUse const* use,
                                    unsigned int& number)
{
    qx_assert(use->p_is_edge, "QxSpxStepWrite", __LINE__);
    QX_MAKE(made, oriented_edge);
    unsigned int edge = 0;
    QX_CHECK(WriteEdge(store, use->p_index, edge));
    made->edge_element = edge;
    made->orientation = use->p_sense;
    QX_STORE(made, number);
    return 1000;
}

long QxSpxStepCreator::WriteEdge(QxSpxSolidComponents const& store, unsigned int index, unsigned int& number)
{
    // The map's status is checked before the lookup, so a map that failed earlier is reported
    // instead of being searched.
    QX_CHECK(QxFOIsOkay(edgeNumbers));
    if (QxStdPair<unsigned int, unsigned int> const* found = edgeNumbers.find(index); found != edgeNumbers.end()) {
        number = found->second;
        return 1000;
    }
    QxSpxSolidEdge const* edge = store.GetEdge(index);
    if (!edge || !edge->p_curve)
        return QX_FAIL(1006);
    QX_MAKE(made, edge_curve);
    unsigned int start = 0, end = 0, geometry = 0;
    QX_CHECK(WriteVertex(store, edge->p_start_vertex, start));
    QX_CHECK(WriteVertex(store, edge->p_end_vertex, end));
    QX_CHECK(WriteCurve(edge->p_curve, geometry));
    made->edge_start = start;
    made->edge_end = end;
    made->edge_geometry = geometry;
    made->same_sense = true;
    unsigned int edgeNumber = 0;
    QX_STORE(made, edgeNumber);
    // The number is remembered only after the instance has been stored, so a failed edge never
    // leaves an entry behind.
    edgeNumbers[index] = edgeNumber;
    QX_CHECK(QxFOIsOkay(edgeNumbers));
    number = edgeNumber;
    return 1000;
}

// Writes a vertex_point once per index and returns the remembered number afterwards, so edges that
// meet at a corner refer to the same instance.
long QxSpxStepCreator::WriteVertex(QxSpxSolidComponents const& store, unsigned int index, unsigned int& number)
{
    QX_CHECK(QxFOIsOkay(vertexNumbers));
    if (QxStdPair<unsigned int, unsigned int> const* found = vertexNumbers.find(index);
        found != vertexNumbers.end()) {
        number = found->second;
        return 1000;
    }
    point position;
    QX_CHECK(store.GetVertex(index, position));
    QX_MAKE(made, vertex_point);
    unsigned int geometry = 0;
    QX_CHECK(WritePoint(&position, geometry));
    made->vertex_geometry = geometry;
    unsigned int vertexNumber = 0;
    QX_STORE(made, vertexNumber);
    vertexNumbers[index] = vertexNumber;
    QX_CHECK(QxFOIsOkay(vertexNumbers));
    number = vertexNumber;
    return 1000;
}
