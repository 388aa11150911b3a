// Stores a solid as tables of vertices, edges, loops and faces that refer to one another by index,
// and shares it through reference-counted handles. Faces name loops, loops hold uses, and a use
// names an edge or a vertex. Indexes are checked against what already exists, so elements are
// added bottom up. QxSpxSolidComponents forwards to a shared QxSpxSolidComponentsInternal, and
// handles on one body see each other's edits until MakeOwnCopy separates them. Status 1000 means
// success, and a true take argument hands over ownership even if the call fails. QxSpxTopology
// reads the store and caches edge counts per face.
#define QX_COLLECTION_SOURCE "QxSpxCollection"
#include "QxSpxCollectionInternal.h"
#include "QxTopology.h"

#include <algorithm>

#include <new>

#include "spx.h"

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

static void DeleteCurves(QxStdVector<QxSpxCurve*>& curves)
{
    for (std::uint32_t k = 0; k < curves.size(); ++k)
        delete curves[k];
    // The clear matters for RemoveParameterCurves, where the use lives on: without it the vector
    // would keep pointers to freed curves.
    curves.clear();
    curves.IsOkay();
}

// A use owns its parameter curves but merely names its edge or vertex by index, so deleting a use
// leaves that element in place.
QxSpxSolidEdgeUse::~QxSpxSolidEdgeUse() { DeleteCurves(p_parameter_curves); }

QxSpxSolidLoop::~QxSpxSolidLoop()
{
    for (std::uint32_t k = 0; k < p_edge_uses.size(); ++k)
        delete p_edge_uses[k];
}

// When p_is_edge is false, p_index is a vertex index. A loop of one such use has no curve to trim
// with, and MakeFace passes over it.
bool QxSpxSolidLoop::IsVertexLoop() const { return p_edge_uses.size() == 1 && !p_edge_uses[0]->p_is_edge; }

// The uses, their order and their senses stay. MakeLoop then finds no parameter curves and builds
// its trim loop from model space alone.
void QxSpxSolidLoop::RemoveParameterCurves()
{
    for (std::uint32_t k = 0; k < p_edge_uses.size(); ++k)
        DeleteCurves(p_edge_uses[k]->p_parameter_curves);
}

// The surface is a raw owning pointer and needs this delete. The attributes sit in a smart pointer
// and go with the record.
QxSpxSolidFace::~QxSpxSolidFace() { delete p_surface; }

// ---------------------------------------------------------------------------
// Body
// ---------------------------------------------------------------------------

QxSpxSolidComponentsInternal::~QxSpxSolidComponentsInternal()
{
    // Edges are held by value, and copying a QxSpxSolidEdge copies just the curve pointer. The
    // body therefore frees the curves, and a curve may belong to one stored edge at most.
    for (std::uint32_t k = 0; k < p_edges.size(); ++k)
        delete p_edges[k].p_curve;
    for (std::uint32_t k = 0; k < p_loops.size(); ++k)
        delete p_loops[k];
    for (std::uint32_t k = 0; k < p_faces.size(); ++k)
        delete p_faces[k];
}

QxSpxSolidComponentsInternal* QxSpxSolidComponentsInternal::AddReference()
{
    ++p_reference_count;
    return this;
}

// This just counts down. UnhookCurrent must then ask NoRemainingReferences and delete the body
// itself.
void QxSpxSolidComponentsInternal::RemoveReference()
{
    // A handle never gives up a reference it does not hold.
    qx_assert(p_reference_count > 0, "QxSpxCollection", __LINE__);
    --p_reference_count;
}

// Copies a chain of curves; on failure the copies made so far are freed.
static long CopyCurves(QxStdVector<QxSpxCurve*> const& source, QxStdVector<QxSpxCurve*>& target)
{
    // Copies already pushed stay in target. Both callers pass the vector of a use that they delete
    // on failure, and its destructor frees them. What is freed here is the one copy that target
    // has not taken.
    for (std::uint32_t k = 0; k < source.size(); ++k) {
        QxSpxCurve* copy = nullptr;
        long status = source[k]->MakeCopy(copy);
        if (status != 1000)
            return QX_FAIL(status);
        try {
            target.push_back(copy);
        } catch (...) {
            delete copy;
            throw;
        }
        status = QxFOIsOkay(target);
        if (status != 1000) {
            delete copy;
            return QX_FAIL(status);
        }
    }
    return 1000;
}

// Makes a deep copy. The tables are rebuilt in the same order, so the indexes inside edges, uses
// and faces carry over unchanged. The result stays null unless the status is 1000, and the caller
// must add the first reference.
long QxSpxSolidComponentsInternal::MakeCopy(QxSpxSolidComponentsInternal*& copy) const
{
    copy = nullptr;
    QxSpxSolidComponentsInternal* made = new (std::nothrow) QxSpxSolidComponentsInternal();
    if (made == nullptr)
        return QX_FAIL(1002);
    // The partial copy owns what it holds, so one delete undoes a failure.
    auto fail = [made](long status) {
        delete made;
        return QX_FAIL(status);
    };
    // The kernel's copies of the geometry throw when its heap gives out:
    // the partial copy goes then too.
    QxSpxCurve* pending = nullptr;
    try {
        made->p_vertices = p_vertices;
        if (QxFOIsOkay(made->p_vertices) != 1000)
            return fail(1002);
        for (std::uint32_t k = 0; k < p_edges.size(); ++k) {
            QxSpxSolidEdge edge = p_edges[k];
            // The record copy brought along the source's curve pointer. It is cleared so that no
            // failure path frees a curve the source body still owns.
            edge.p_curve = nullptr;
            if (p_edges[k].p_curve != nullptr) {
                long status = p_edges[k].p_curve->MakeCopy(edge.p_curve);
                if (status != 1000)
                    return fail(status);
            }
            // Until push_back has finished, the new curve belongs to no container. If the push
            // throws, the handler below frees it through pending; once stored it belongs to made,
            // so pending is cleared.
            pending = edge.p_curve;
            made->p_edges.push_back(edge);
            pending = nullptr;
            if (QxFOIsOkay(made->p_edges) != 1000) {
                delete edge.p_curve;
                return fail(1002);
            }
        }
        for (std::uint32_t k = 0; k < p_loops.size(); ++k) {
            QxSpxSolidLoop* loop = new (std::nothrow) QxSpxSolidLoop();
            if (loop == nullptr)
                return fail(1002);
            // The loop is stored before it is filled, so that fail() also frees the uses and
            // curves added to it later. Uses and faces below follow the same order.
            made->p_loops.push_back(loop);
            if (QxFOIsOkay(made->p_loops) != 1000) {
                delete loop;
                return fail(1002);
            }
            QxStdVector<QxSpxSolidEdgeUse*> const& uses = p_loops[k]->p_edge_uses;
            for (std::uint32_t j = 0; j < uses.size(); ++j) {
                QxSpxSolidEdgeUse* use = new (std::nothrow) QxSpxSolidEdgeUse(uses[j]->p_is_edge, uses[j]->p_index,
                                                                              uses[j]->p_sense);
                if (use == nullptr)
                    return fail(1002);
                loop->p_edge_uses.push_back(use);
                if (QxFOIsOkay(loop->p_edge_uses) != 1000) {
                    delete use;
                    return fail(1002);
                }
                long status = CopyCurves(uses[j]->p_parameter_curves, use->p_parameter_curves);
                if (status != 1000)
                    return fail(status);
            }
        }
        for (std::uint32_t k = 0; k < p_faces.size(); ++k) {
            QxSpxSolidFace const* face = p_faces[k];
            QxSpxSolidFace* twin = new (std::nothrow) QxSpxSolidFace();
            if (twin == nullptr)
                return fail(1002);
            made->p_faces.push_back(twin);
            if (QxFOIsOkay(made->p_faces) != 1000) {
                delete twin;
                return fail(1002);
            }
            if (face->p_surface != nullptr) {
                long status = face->p_surface->MakeCopy(twin->p_surface);
                if (status != 1000)
                    return fail(status);
            }
            twin->p_first_loop_outer = face->p_first_loop_outer;
            twin->p_loops = face->p_loops;
            if (QxFOIsOkay(twin->p_loops) != 1000)
                return fail(1002);
            if (face->p_attributes.get() != nullptr) {
                QxSpxAttribute* chain = nullptr;
                long status = face->p_attributes->MakeCopyChain(chain);
                if (status != 1000)
                    return fail(status);
                twin->p_attributes.reset(chain);
            }
            twin->p_tolerance = face->p_tolerance;
        }
    } catch (...) {
        delete pending;
        delete made;
        throw;
    }
    copy = made;
    return 1000;
}

long QxSpxSolidComponentsInternal::AddVertex(point const& p, std::uint32_t& index)
{
    // The new element lands at the old size, so the index is read before the push: with 4 vertices
    // stored, the new one gets index 4. Equal points are not looked for.
    index = p_vertices.size();
    p_vertices.push_back(p);
    QX_CHECK(QxFOIsOkay(p_vertices));
    return 1000;
}

long QxSpxSolidComponentsInternal::CloneVertex(std::uint32_t vertex, std::uint32_t& index)
{
    if (vertex >= p_vertices.size())
        return QX_FAIL(1001);
    // AddVertex takes its point by reference and grows p_vertices. A reference into that same
    // vector could dangle once the storage moves, so the point is copied out first.
    point p = p_vertices[vertex];
    return AddVertex(p, index);
}

long QxSpxSolidComponentsInternal::FindOrAddVertex(point const& p, double tolerance, std::uint32_t& index)
{
    // The first vertex within the tolerance wins, even when a later one is nearer.
    for (std::uint32_t k = 0; k < p_vertices.size(); ++k) {
        // The comparison is strict: with a tolerance of 0 even an identical point, at distance 0,
        // does not match and a new vertex is added.
        if (Distance(p_vertices[k], p) < tolerance) {
            index = k;
            return 1000;
        }
    }
    return AddVertex(p, index);
}

// start may equal end, as a closed curve needs. The curve is not compared with the positions of
// the two vertices.
long QxSpxSolidComponentsInternal::AddEdge(std::uint32_t start, QxSpxCurve* curve, bool take, std::uint32_t end,
                                           double tolerance, std::uint32_t& index)
{
    // An edge naming a missing vertex would poison every later walk of the store.
    if (curve == nullptr || start >= p_vertices.size() || end >= p_vertices.size()) {
        if (take)
            delete curve;
        return QX_FAIL(1001);
    }
    QxSpxSolidEdge edge;
    edge.p_start_vertex = start;
    edge.p_end_vertex = end;
    edge.p_tolerance = tolerance;
    if (take) {
        edge.p_curve = curve;
    } else {
        // The copy is made before the table is touched, so a failed copy leaves the store as it
        // was.
        QX_CHECK(curve->MakeCopy(edge.p_curve));
    }
    index = p_edges.size();
    p_edges.push_back(edge);
    long status = QxFOIsOkay(p_edges);
    if (status != 1000) {
        delete edge.p_curve;
        return QX_FAIL(status);
    }
    return 1000;
}

long QxSpxSolidComponentsInternal::CloneEdge(std::uint32_t edge, std::uint32_t& index)
{
    if (edge >= p_edges.size())
        return QX_FAIL(1001);
    // Taken by value because AddEdge grows p_edges. The curve pointer in it is still the stored
    // edge's own, hence take is false and the clone gets its own copy.
    QxSpxSolidEdge const source = p_edges[edge];
    return AddEdge(source.p_start_vertex, source.p_curve, false, source.p_end_vertex, source.p_tolerance, index);
}

long QxSpxSolidComponentsInternal::AddStraightEdge(std::uint32_t start, std::uint32_t end, double tolerance,
                                                   std::uint32_t& index)
{
    // AddEdge checks these indexes too, but the two points are read before it is called.
    if (start >= p_vertices.size() || end >= p_vertices.size())
        return QX_FAIL(1001);
    QxSpxStraight* line = new QxSpxStraight(p_vertices[start], p_vertices[end]);
    if (line == nullptr)
        return QX_FAIL(1002);
    return AddEdge(start, line, true, end, tolerance, index);
}

// Lets faces that meet along a straight side share one edge. Neither AddEdge nor AddStraightEdge
// enters its edge in the map, so edges added directly through them are not found here. On a hit
// the tolerance argument is ignored and the stored edge keeps its own.
long QxSpxSolidComponentsInternal::FindOrAddStraightEdge(std::uint32_t a, std::uint32_t b, double tolerance,
                                                         std::uint32_t& index, bool& forward)
{
    QxEdgeVertices key(a, b);
    QxStdMap<QxEdgeVertices, std::uint32_t>::Entry const* found = p_straight_edge_map.find(key);
    if (found != p_straight_edge_map.end()) {
        index = found->second;
        QxSpxSolidEdge const& edge = p_edges[index];
        // The stored edge may run either way. If the entry found for a = 7, b = 3 is an edge from
        // 3 to 7, forward is false and the caller must use the edge with reversed sense.
        if (edge.p_start_vertex == a && edge.p_end_vertex == b) {
            forward = true;
        } else if (edge.p_start_vertex == b && edge.p_end_vertex == a) {
            forward = false;
        } else {
            qx_failure("p_straight_edge_map is confused", "QxSpxCollection", __LINE__);
        }
        return 1000;
    }
    QX_CHECK(AddStraightEdge(a, b, tolerance, index));
    forward = true;
    p_straight_edge_map[key] = index;
    QX_CHECK(QxFOIsOkay(p_straight_edge_map));
    return 1000;
}

long QxSpxSolidComponentsInternal::AddLoop(std::uint32_t& index)
{
    QxSpxSolidLoop* loop = new (std::nothrow) QxSpxSolidLoop();
    if (loop == nullptr)
        return QX_FAIL(1002);
    index = p_loops.size();
    p_loops.push_back(loop);
    long status = QxFOIsOkay(p_loops);
    if (status != 1000) {
        delete loop;
        return QX_FAIL(status);
    }
    return 1000;
}

// Builds the use first, settles who owns the curves, then validates, and touches the loop last. A
// refused call therefore leaves the loop unchanged, and deleting the use frees the curves it
// holds.
long QxSpxSolidComponentsInternal::AddLoopEdge(std::uint32_t loop, bool isEdge, std::uint32_t index, bool sense,
                                               QxStdVector<QxSpxCurve*> const& curves, bool take)
{
    QxSpxSolidEdgeUse* use = new (std::nothrow) QxSpxSolidEdgeUse(isEdge, index, sense);
    if (use == nullptr) {
        if (take) {
            for (std::uint32_t k = 0; k < curves.size(); ++k)
                delete curves[k];
        }
        return QX_FAIL(1002);
    }
    long status = 1000;
    if (take) {
        // Taken curves belong to the use from here on, whatever happens next.
        use->p_parameter_curves = curves;
        status = QxFOIsOkay(use->p_parameter_curves);
        if (status != 1000) {
            for (std::uint32_t k = 0; k < curves.size(); ++k)
                delete curves[k];
        }
    } else {
        status = CopyCurves(curves, use->p_parameter_curves);
    }
    if (status == 1000) {
        // The use must name an existing element of its kind.
        std::uint32_t count = isEdge ? p_edges.size() : p_vertices.size();
        // The limit depends on the kind of element. With 12 edges and 8 vertices, index 9 is
        // accepted for an edge and gives 1001 for a vertex.
        if (loop >= p_loops.size() || index >= count)
            status = 1001;
    }
    if (status == 1000) {
        // Null curves are refused here because CopyCurves later calls through the stored pointers
        // without a test.
        for (std::uint32_t k = 0; k < use->p_parameter_curves.size(); ++k) {
            if (use->p_parameter_curves[k] == nullptr)
                status = 1001;
        }
    }
    if (status == 1000) {
        p_loops[loop]->p_edge_uses.push_back(use);
        status = QxFOIsOkay(p_loops[loop]->p_edge_uses);
    }
    if (status != 1000) {
        delete use;
        return QX_FAIL(status);
    }
    return 1000;
}

// Appending keeps the existing loops in place, which matters because p_first_loop_outer speaks of
// the loop at position 0. The bound that AddFace may have set on an infinite surface is not
// recomputed by this call.
long QxSpxSolidComponentsInternal::AddInnerLoopToFace(std::uint32_t face, std::uint32_t loop)
{
    if (face >= p_faces.size() || loop >= p_loops.size())
        return QX_FAIL(1001);
    p_faces[face]->p_loops.push_back(loop);
    QX_CHECK(QxFOIsOkay(p_faces[face]->p_loops));
    return 1000;
}

// Takes ownership of the face in every case: on failure it is deleted here, so callers must not
// touch the pointer afterwards.
long QxSpxSolidComponentsInternal::AppendFace(QxSpxSolidFace* face, std::uint32_t& index)
{
    index = p_faces.size();
    p_faces.push_back(face);
    long status = QxFOIsOkay(p_faces);
    if (status != 1000) {
        delete face;
        return QX_FAIL(status);
    }
    return 1000;
}

// Checks the surface and the loop indexes before the face enters the table. The attributes are
// taken over whatever take says, since that flag covers the surface alone.
long QxSpxSolidComponentsInternal::AddFace(QxSpxSurface* surface, bool take, bool firstLoopOuter,
                                           QxStdVector<std::uint32_t> const& loops, QxSpxAttribute* attributes,
                                           double tolerance, std::uint32_t& index)
{
    QxSpxSolidFace* face = new (std::nothrow) QxSpxSolidFace();
    if (face == nullptr) {
        if (take)
            delete surface;
        delete attributes;
        return QX_FAIL(1002);
    }
    // From here the face owns what it was given, so deleting it cleans up.
    face->p_attributes.reset(attributes);
    if (take)
        face->p_surface = surface;
    // A null surface is turned down after the face has taken the attributes, so the delete of the
    // face below frees them as well.
    long status = surface == nullptr ? 1001 : 1000;
    if (status == 1000 && !take)
        status = surface->MakeCopy(face->p_surface);
    for (std::uint32_t k = 0; status == 1000 && k < loops.size(); ++k) {
        if (loops[k] >= p_loops.size())
            status = 1001;
    }
    if (status == 1000) {
        face->p_loops = loops;
        status = QxFOIsOkay(face->p_loops);
    }
    if (status != 1000) {
        delete face;
        return QX_FAIL(status);
    }
    face->p_first_loop_outer = firstLoopOuter;
    face->p_tolerance = tolerance;

    bool infinite = face->p_surface->IsInfinite();
    bool degenerateTorus = false;
    // The type test must come before the static_cast, which checks nothing itself.
    if (GetBaseType(face->p_surface) == 5) {
        QxSpxTorus const* torus = static_cast<QxSpxTorus const*>(GetBaseSurface(face->p_surface));
        degenerateTorus = torus->IsDegenerate();
    }
    // The face must be in the table before the next two calls, because they look it up by index.
    // Its loops should already have their uses by now, as both calls gather their points from
    // them.
    QX_CHECK(AppendFace(face, index));
    if (infinite)
        QX_CHECK(BindInfiniteFace(index));
    if (degenerateTorus)
        QX_CHECK(FixDegenerateTorus(index));
    return 1000;
}

// Gives an infinite surface a finite extent, taken from a box around the edges and vertices of the
// face's loops. A surface that is already finite is left alone and reported as success.
long QxSpxSolidComponentsInternal::BindInfiniteFace(std::uint32_t face)
{
    if (face >= p_faces.size())
        return QX_FAIL(1001);
    QxSpxSolidFace* record = p_faces[face];
    if (!record->p_surface->IsInfinite())
        return 1000;
    minmaxbox box;
    bool first = true;
    double margin = 0.0;
    QxStdVector<point> points;
    for (std::uint32_t k = 0; k < record->p_loops.size(); ++k) {
        QxSpxSolidLoop const* loop = p_loops[record->p_loops[k]];
        for (std::uint32_t j = 0; j < loop->p_edge_uses.size(); ++j) {
            QxSpxSolidEdgeUse const* use = loop->p_edge_uses[j];
            if (use->p_is_edge) {
                QxSpxSolidEdge const& edge = p_edges[use->p_index];
                // Each edge use contributes the stored start vertex of its edge, whatever the
                // sense of the use.
                points.push_back(p_vertices[edge.p_start_vertex]);
                QX_CHECK(QxFOIsOkay(points));
                double factor = 0.0;
                QX_CHECK(GetBlendFudgeFactor(edge.p_curve, factor));
                // With a positive factor the box takes the two end vertices instead of the curve's
                // own box, and the factor goes into the margin. Margins add up: factors of 0.5 and
                // 0.25 widen the final box by 0.75 on all six sides.
                if (factor > 0.0) {
                    GuardedAddPoint(box, first, p_vertices[edge.p_start_vertex]);
                    GuardedAddPoint(box, first, p_vertices[edge.p_end_vertex]);
                    margin += factor;
                } else {
                    minmaxbox one;
                    QX_CHECK(edge.p_curve->GetMinMaxBox(one));
                    GuardedAddBox(box, first, one);
                }
            } else {
                GuardedAddPoint(box, first, p_vertices[use->p_index]);
                points.push_back(p_vertices[use->p_index]);
                QX_CHECK(QxFOIsOkay(points));
            }
        }
    }
    // Still true when no loop supplied an edge or a vertex. There is then nothing to bound the
    // surface with, so an infinite surface without loop geometry is refused.
    if (first)
        return QX_FAIL(1001);
    box.xmin -= margin;
    box.ymin -= margin;
    box.zmin -= margin;
    box.xmax += margin;
    box.ymax += margin;
    box.zmax += margin;
    QX_CHECK(record->p_surface->BoundInfinite(&box, points));
    return 1000;
}

// A degenerate torus needs points from the face's loops to set its outer flag. A torus that is not
// degenerate is left alone and reported as success, while another kind of surface gives 1001.
long QxSpxSolidComponentsInternal::FixDegenerateTorus(std::uint32_t face)
{
    if (face >= p_faces.size())
        return QX_FAIL(1001);
    QxSpxSolidFace* record = p_faces[face];
    QxSpxSurface* base = GetBaseSurface(record->p_surface);
    if (base == nullptr || base->GetMinorType() != 5)
        return QX_FAIL(1001);
    QxSpxTorus* torus = static_cast<QxSpxTorus*>(base);
    if (!torus->IsDegenerate())
        return 1000;
    QxStdVector<point> points;
    for (std::uint32_t k = 0; k < record->p_loops.size(); ++k) {
        QxSpxSolidLoop const* loop = p_loops[record->p_loops[k]];
        for (std::uint32_t j = 0; j < loop->p_edge_uses.size(); ++j) {
            QxSpxSolidEdgeUse const* use = loop->p_edge_uses[j];
            // p_index counts in p_edges or in p_vertices depending on p_is_edge, so the flag must
            // be read before the index is used.
            std::uint32_t vertex = use->p_is_edge ? p_edges[use->p_index].p_start_vertex : use->p_index;
            points.push_back(p_vertices[vertex]);
            QX_CHECK(QxFOIsOkay(points));
        }
    }
    QX_CHECK(torus->SetSelectOuterFlag(points));
    return 1000;
}

// The source face stays as it is. The new face names the same loops by index rather than copies of
// them, so a later change to such a loop shows on both faces.
long QxSpxSolidComponentsInternal::AddInvertedSurfaceFace(std::uint32_t face, std::uint32_t& index)
{
    if (face >= p_faces.size())
        return QX_FAIL(1001);
    QxSpxSolidFace const* source = p_faces[face];
    QxSpxSolidFace* twin = new (std::nothrow) QxSpxSolidFace();
    if (twin == nullptr)
        return QX_FAIL(1002);
    // The guard frees the new face on each early return below. It lets go at the final call,
    // because AppendFace then owns the face.
    QxStdAutoPtr<QxSpxSolidFace> guard(twin);
    QxSpxInvertedSurface* inverted = new QxSpxInvertedSurface();
    if (inverted == nullptr)
        return QX_FAIL(1002);
    twin->p_surface = inverted;
    QX_CHECK(inverted->SetBaseSurface(source->p_surface));
    if (source->p_attributes.get() != nullptr) {
        QxSpxAttribute* chain = nullptr;
        QX_CHECK(source->p_attributes->MakeCopyChain(chain));
        twin->p_attributes.reset(chain);
    }
    twin->p_first_loop_outer = source->p_first_loop_outer;
    twin->p_loops = source->p_loops;
    QX_CHECK(QxFOIsOkay(twin->p_loops));
    twin->p_tolerance = source->p_tolerance;
    return AppendFace(guard.release(), index);
}

// Turns the face round by inverting its surface and reversing its loops. The loops are changed in
// place, so another face that names the same loop index sees them reversed too.
long QxSpxSolidComponentsInternal::FlipFace(std::uint32_t face)
{
    if (face >= p_faces.size())
        return QX_FAIL(1001);
    QxSpxSolidFace* record = p_faces[face];
    QxSpxSurface* inverted = nullptr;
    // The inverted surface is made before the old one is deleted, so a failure here leaves the
    // face untouched.
    QX_CHECK(QxSpxInvertedSurface::MakeInvertedSurface(record->p_surface, inverted));
    delete record->p_surface;
    record->p_surface = inverted;
    for (std::uint32_t k = 0; k < record->p_loops.size(); ++k) {
        QxStdVector<QxSpxSolidEdgeUse*>& uses = p_loops[record->p_loops[k]]->p_edge_uses;
        std::uint32_t n = uses.size();
        // Swapping up to n / 2 leaves the middle use of an odd count in place. Together with the
        // sense flip below, uses A forward, B forward, C reversed become C forward, B reversed, A
        // reversed, which is the same path walked backwards.
        for (std::uint32_t j = 0; j < n / 2; ++j) {
            QxSpxSolidEdgeUse* held = uses[j];
            uses[j] = uses[n - 1 - j];
            uses[n - 1 - j] = held;
        }
        for (std::uint32_t j = 0; j < n; ++j)
            uses[j]->p_sense = !uses[j]->p_sense;
    }
    return 1000;
}

// Joins copies of the loop's curves into a model space chain and, if possible, a parameter space
// chain. Success with a null result means that the loop holds vertices alone, so callers must test
// the pointer as well as the status.
long QxSpxSolidComponentsInternal::MakeLoop(QxSpxSurface const* surface, std::uint32_t loop,
                                            QxSpxTrimLoop*& out) const
{
    out = nullptr;
    if (loop >= p_loops.size())
        return QX_FAIL(1001);
    QxSpxSolidLoop const* record = p_loops[loop];
    if (record->p_edge_uses.size() == 0)
        return QX_FAIL(1001);
    QxStdAutoPtr<QxSpxCompositeCurve> modelSpace(new QxSpxCompositeCurve());
    QxStdAutoPtr<QxSpxCompositeCurve> parameterSpace(new QxSpxCompositeCurve());
    if (modelSpace.get() == nullptr || parameterSpace.get() == nullptr)
        return QX_FAIL(1002);
    // Parameter space is all or nothing. wanted starts false without a surface and turns false for
    // good at the first use that has no parameter curves or fails the check, so one bare use among
    // four drops the whole chain.
    bool wanted = surface != nullptr;
    bool anyModel = false;
    for (std::uint32_t k = 0; k < record->p_edge_uses.size(); ++k) {
        QxSpxSolidEdgeUse const* use = record->p_edge_uses[k];
        if (use->p_is_edge) {
            QxSpxSolidEdge const& edge = p_edges[use->p_index];
            if (use->p_sense) {
                QX_CHECK(modelSpace->AddCopyOfCurve(edge.p_curve));
            } else {
                QX_CHECK(modelSpace->AddReversedCopyOfCurve(edge.p_curve));
            }
            anyModel = true;
            if (wanted && use->p_parameter_curves.size() != 0) {
                // The ends follow the direction of travel. For an edge stored from vertex 4 to 9
                // and used with reversed sense, start is vertex 9 and end is vertex 4.
                point start = p_vertices[use->p_sense ? edge.p_start_vertex : edge.p_end_vertex];
                point end = p_vertices[use->p_sense ? edge.p_end_vertex : edge.p_start_vertex];
                bool ok = true;
                // Just the first parameter curve of the use goes into this check. A mismatch is no
                // error: the loop is then built from model space alone.
                QX_CHECK(SanityCheckEdgeUV(start, end, surface, use->p_parameter_curves[0], ok));
                if (!ok)
                    wanted = false;
            }
        }
        if (wanted) {
            if (use->p_parameter_curves.size() == 0)
                wanted = false;
            for (std::uint32_t j = 0; wanted && j < use->p_parameter_curves.size(); ++j)
                QX_CHECK(parameterSpace->AddCopyOfCurve(use->p_parameter_curves[j]));
        }
    }
    if (!anyModel)
        return 1000;
    QX_CHECK(modelSpace->FixupOrientations());
    if (wanted) {
        QX_CHECK(parameterSpace->FixupOrientations());
    } else {
        // Curves gathered before wanted turned false are freed here, so that the trim loop gets
        // null rather than a partial chain.
        parameterSpace.reset(nullptr);
    }
    QxSpxTrimLoop* made = new QxSpxTrimLoop(modelSpace.get(), parameterSpace.get(), 2, true);
    if (made == nullptr)
        return QX_FAIL(1002);
    // The chains are let go once the trim loop exists to own them. On each earlier return the auto
    // pointers free them.
    modelSpace.release();
    parameterSpace.release();
    out = made;
    return 1000;
}

// Builds a free-standing trimmed surface: surface, curves and attributes are all copied, so the
// body is unchanged and the caller owns the result.
long QxSpxSolidComponentsInternal::MakeFace(std::uint32_t face, QxSpxTrimmedSurface*& out) const
{
    out = nullptr;
    if (face >= p_faces.size())
        return QX_FAIL(1001);
    QxSpxSolidFace const* record = p_faces[face];
    QxSpxSurface* surface = nullptr;
    // The raw copy belongs to the trimmed surface once that has been constructed, which is why it
    // is deleted by hand just when that construction yields null.
    QX_CHECK(record->p_surface->MakeCopy(surface));
    // Nothing is handed out on failure: the partial result is freed here.
    QxStdAutoPtr<QxSpxTrimmedSurface> made(new QxSpxTrimmedSurface(surface, true));
    if (made.get() == nullptr) {
        delete surface;
        return QX_FAIL(1002);
    }
    bool anyLoop = false;
    for (std::uint32_t k = 0; k < record->p_loops.size(); ++k) {
        QxSpxSolidLoop const* loop = p_loops[record->p_loops[k]];
        if (loop->IsVertexLoop())
            continue;
        QxSpxTrimLoop* trim = nullptr;
        QX_CHECK(MakeLoop(record->p_surface, record->p_loops[k], trim));
        if (trim == nullptr)
            continue;
        QX_CHECK(made->AddTrimLoop(trim, true));
        anyLoop = true;
    }
    // This counts the loops on the record, including vertex loops that were passed over. The loops
    // count as correctly ordered just when the first one is known to be the outer one.
    if (record->p_loops.size() != 0) {
        made->MarkTrimLoopsCorrectlyOriented();
        if (record->p_first_loop_outer)
            made->MarkTrimLoopsCorrectlyOrdered();
    }
    // Reached with no loops at all, or with loops that gave no trim curves, such as a face whose
    // loops are all vertex loops.
    if (!anyLoop)
        QX_CHECK(made->NaturalOuterTrimLoop());
    if (record->p_attributes.get() != nullptr) {
        QxSpxAttribute* chain = nullptr;
        QX_CHECK(record->p_attributes->MakeCopyChain(chain));
        made->AddAttribute(chain);
    }
    out = made.release();
    return 1000;
}

// Vertices, edge curves and surfaces must move together to keep matching. The body is changed in
// place, so each handle sharing it sees the move; call MakeOwnCopy first to move one handle alone.
long QxSpxSolidComponentsInternal::Transform(rmatrix const* matrix)
{
    if (matrix == nullptr)
        return QX_FAIL(1001);
    for (std::uint32_t k = 0; k < p_vertices.size(); ++k) {
        point moved;
        A_trapoi(p_vertices[k], const_cast<rmatrix*>(matrix), &moved);
        p_vertices[k] = moved;
    }
    for (std::uint32_t k = 0; k < p_edges.size(); ++k)
        QX_CHECK(p_edges[k].p_curve->Transform(matrix));
    for (std::uint32_t k = 0; k < p_faces.size(); ++k)
        QX_CHECK(p_faces[k]->p_surface->Transform(matrix));
    return 1000;
}

// ---------------------------------------------------------------------------
// Handle
// ---------------------------------------------------------------------------

static QxSpxSolidComponentsInternal* NewBody()
{
    // The reference is added here, so the handle constructors store the pointer without counting
    // again.
    QxSpxSolidComponentsInternal* body = new QxSpxSolidComponentsInternal();
    return body->AddReference();
}

QxSpxSolidComponents::QxSpxSolidComponents() : p_internal(NewBody()) {}

// Copying a handle that has no body yields a new empty body. Reset differs: taking over from such
// a handle leaves this one without a body too.
QxSpxSolidComponents::QxSpxSolidComponents(QxSpxSolidComponents const& other)
    : p_internal(other.p_internal ? other.p_internal->AddReference() : NewBody())
{
}

QxSpxSolidComponents::~QxSpxSolidComponents() { UnhookCurrent(); }

QxSpxSolidComponents& QxSpxSolidComponents::operator=(QxSpxSolidComponents const& other)
{
    Reset(other);
    return *this;
}

void QxSpxSolidComponents::Reset(QxSpxSolidComponents const& other)
{
    // Without this test, resetting a sole handle from itself would drop the last reference and
    // delete the body before taking it again.
    if (&other == this || other.p_internal == p_internal)
        return;
    UnhookCurrent();
    if (other.p_internal != nullptr)
        p_internal = other.p_internal->AddReference();
}

void QxSpxSolidComponents::UnhookCurrent()
{
    if (p_internal == nullptr)
        return;
    p_internal->RemoveReference();
    if (p_internal->NoRemainingReferences())
        delete p_internal;
    // Cleared so that a second call, or the destructor after an explicit call, finds nothing left
    // to drop.
    p_internal = nullptr;
}

// The copy is made before the old body is let go, so on failure the handle keeps what it had. A
// copy is made even if no other handle shares the body.
long QxSpxSolidComponents::MakeOwnCopy()
{
    if (p_internal == nullptr)
        return QX_FAIL(1001);
    QxSpxSolidComponentsInternal* copy = nullptr;
    QX_CHECK(p_internal->MakeCopy(copy));
    UnhookCurrent();
    p_internal = copy->AddReference();
    return 1000;
}

// A handle without a body counts 0 of everything. The accessors below rely on this: any index is
// then out of range, so their bounds test also keeps them from using a null p_internal.
std::uint32_t QxSpxSolidComponents::GetNumberVertices() const { return p_internal ? p_internal->p_vertices.size() : 0; }
std::uint32_t QxSpxSolidComponents::GetNumberEdges() const { return p_internal ? p_internal->p_edges.size() : 0; }
std::uint32_t QxSpxSolidComponents::GetNumberLoops() const { return p_internal ? p_internal->p_loops.size() : 0; }
std::uint32_t QxSpxSolidComponents::GetNumberFaces() const { return p_internal ? p_internal->p_faces.size() : 0; }

// A bad index gives the origin here, which cannot be told from a real vertex at 0, 0, 0. Use the
// overload with a status where that matters.
point QxSpxSolidComponents::GetVertex(std::uint32_t vertex) const
{
    point position;
    position.x = position.y = position.z = 0.0;
    GetVertex(vertex, position);
    return position;
}

long QxSpxSolidComponents::GetVertex(std::uint32_t vertex, point& position) const
{
    if (vertex >= GetNumberVertices())
        return QX_FAIL(1006);
    position = p_internal->p_vertices[vertex];
    return 1000;
}

// The pointer leads into the edge table itself, so adding an edge may move the record and leave
// the pointer dangling. Fetch it again by index after an addition.
QxSpxSolidEdge const* QxSpxSolidComponents::GetEdge(std::uint32_t edge) const
{
    return edge < GetNumberEdges() ? &p_internal->p_edges[edge] : nullptr;
}

// Writes through this pointer reach each handle that shares the body. Changing the end vertices of
// an edge held in p_straight_edge_map would break the match that FindOrAddStraightEdge expects.
QxSpxSolidEdge* QxSpxSolidComponents::GetEdge(std::uint32_t edge)
{
    return edge < GetNumberEdges() ? &p_internal->p_edges[edge] : nullptr;
}

// Loops and faces are separate heap records, so unlike an edge pointer this one stays valid when
// the table grows.
QxSpxSolidLoop const* QxSpxSolidComponents::GetLoop(std::uint32_t loop) const
{
    return loop < GetNumberLoops() ? p_internal->p_loops[loop] : nullptr;
}

QxSpxSolidFace const* QxSpxSolidComponents::GetFace(std::uint32_t face) const
{
    return face < GetNumberFaces() ? p_internal->p_faces[face] : nullptr;
}

// Every adding operation needs a body; only UnhookCurrent takes it away.
#define QX_NEED_BODY()                                                                                                \
    do {                                                                                                              \
        if (p_internal == nullptr)                                                                                    \
            return QX_FAIL(1001);                                                                                     \
    } while (0)

long QxSpxSolidComponents::AddVertex(point const& p, std::uint32_t& index)
{
    QX_NEED_BODY();
    return p_internal->AddVertex(p, index);
}

long QxSpxSolidComponents::FindOrAddVertex(point const& p, double tolerance, std::uint32_t& index)
{
    QX_NEED_BODY();
    return p_internal->FindOrAddVertex(p, tolerance, index);
}

long QxSpxSolidComponents::AddEdge(std::uint32_t start, QxSpxCurve* curve, bool take, std::uint32_t end,
                                   double tolerance, std::uint32_t& index)
{
    // A taken curve must be freed before QX_NEED_BODY, because that macro returns from the method.
    if (p_internal == nullptr && take)
        delete curve;
    QX_NEED_BODY();
    return p_internal->AddEdge(start, curve, take, end, tolerance, index);
}

long QxSpxSolidComponents::AddStraightEdge(std::uint32_t start, std::uint32_t end, double tolerance,
                                           std::uint32_t& index)
{
    QX_NEED_BODY();
    return p_internal->AddStraightEdge(start, end, tolerance, index);
}

long QxSpxSolidComponents::FindOrAddStraightEdge(std::uint32_t a, std::uint32_t b, double tolerance,
                                                 std::uint32_t& index, bool& forward)
{
    QX_NEED_BODY();
    return p_internal->FindOrAddStraightEdge(a, b, tolerance, index, forward);
}

long QxSpxSolidComponents::AddLoop(std::uint32_t& index)
{
    QX_NEED_BODY();
    return p_internal->AddLoop(index);
}

long QxSpxSolidComponents::AddLoopEdge(std::uint32_t loop, bool isEdge, std::uint32_t index, bool sense)
{
    // With take false and no curves there is nothing to copy or free. The use gets an empty curve
    // list, which makes MakeLoop give up parameter space for the whole loop.
    QxStdVector<QxSpxCurve*> none;
    return AddLoopEdge(loop, isEdge, index, sense, none, false);
}

long QxSpxSolidComponents::AddLoopEdge(std::uint32_t loop, bool isEdge, std::uint32_t index, bool sense,
                                       QxStdVector<QxSpxCurve*> const& curves, bool take)
{
    if (p_internal == nullptr && take) {
        for (std::uint32_t k = 0; k < curves.size(); ++k)
            delete curves[k];
    }
    QX_NEED_BODY();
    return p_internal->AddLoopEdge(loop, isEdge, index, sense, curves, take);
}

long QxSpxSolidComponents::AddNewFace(QxSpxSurface* surface, bool take, bool firstLoopOuter,
                                      QxStdVector<std::uint32_t> const& loops, double tolerance,
                                      QxSpxAttribute* attributes, std::uint32_t& index)
{
    // The attributes are freed whatever take says, matching the internal AddFace, which always
    // takes them over.
    if (p_internal == nullptr) {
        if (take)
            delete surface;
        delete attributes;
    }
    QX_NEED_BODY();
    return p_internal->AddFace(surface, take, firstLoopOuter, loops, attributes, tolerance, index);
}

long QxSpxSolidComponents::AddNewFace(QxSpxSurface* surface, bool take, bool firstLoopOuter,
                                      QxStdVector<std::uint32_t> const& loops, double tolerance,
                                      std::uint32_t& index)
{
    return AddNewFace(surface, take, firstLoopOuter, loops, tolerance, nullptr, index);
}

long QxSpxSolidComponents::MakeFace(std::uint32_t face, QxSpxTrimmedSurface*& out) const
{
    // Cleared before the body test, so the caller finds null even when the handle has no body.
    out = nullptr;
    QX_NEED_BODY();
    return p_internal->MakeFace(face, out);
}

long QxSpxSolidComponents::BindInfiniteFace(std::uint32_t face)
{
    QX_NEED_BODY();
    return p_internal->BindInfiniteFace(face);
}

long QxSpxSolidComponents::Transform(rmatrix const* matrix)
{
    QX_NEED_BODY();
    return p_internal->Transform(matrix);
}

long GetMinMaxBox(QxSpxSolidComponents const& components, QxStdVector<unsigned int> const& faces, minmaxbox& box)
{
    // An empty face list returns this zero box with success. While first is true the zeros do not
    // count as a point, so the origin does not stretch the box of real faces.
    box.xmin = box.ymin = box.zmin = 0.0;
    box.xmax = box.ymax = box.zmax = 0.0;
    bool first = true;
    for (std::uint32_t k = 0; k < faces.size(); ++k) {
        QxSpxSolidFace const* face = components.GetFace(faces[k]);
        if (face == nullptr)
            return QX_FAIL(1006);
        minmaxbox one;
        QX_CHECK(face->p_surface->GetMinMaxBox(one));
        GuardedAddBox(box, first, one);
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Topology queries over the store
// ---------------------------------------------------------------------------

long QxSpxTopology::CountFace(unsigned int face, FaceUsage const*& usage) const
{
    // Counts how often a face uses each edge in either direction and keeps the result as a slice
    // of p_usage. The method is const yet writes to p_usage and p_faces, so threads sharing one
    // object need a lock around it. The returned pointer leads into p_faces and should be read
    // before the next call.
    usage = nullptr;
    QxSpxSolidFace const* record = p_components->GetFace(face);
    if (record == nullptr)
        return QX_FAIL(1006);
    if (face >= p_faces.size()) {
        // face is known to be valid here, so this grows the table to cover all present faces at
        // once instead of one at a time.
        std::uint32_t const wanted = std::max<std::uint32_t>(face + 1, p_components->GetNumberFaces());
        p_faces.resize(wanted);
        QX_CHECK(QxFOIsOkay(p_faces));
    }
    // A counted face is not walked again by this method, so its loops should be complete before
    // the first query.
    if (p_faces[face].counted) {
        usage = &p_faces[face];
        return 1000;
    }
    std::uint32_t const first = p_usage.size();
    for (std::uint32_t k = 0; k < record->p_loops.size(); ++k) {
        QxSpxSolidLoop const* loop = p_components->GetLoop(record->p_loops[k]);
        for (std::uint32_t j = 0; j < loop->p_edge_uses.size(); ++j) {
            QxSpxSolidEdgeUse const* use = loop->p_edge_uses[j];
            if (!use->p_is_edge)
                continue;
            EdgeUsage entry;
            entry.edge = use->p_index;
            entry.forward = use->p_sense ? 1 : 0;
            entry.reverse = use->p_sense ? 0 : 1;
            p_usage.push_back(entry);
            QX_CHECK(QxFOIsOkay(p_usage));
        }
    }
    // Taken after the pushes, since growing p_usage may move its storage. Earlier slices lie
    // before first and are not disturbed by the sort or the fold.
    EdgeUsage* begin = p_usage.begin() + first;
    EdgeUsage* end = p_usage.end();
    std::sort(begin, end, [](EdgeUsage const& x, EdgeUsage const& y) { return x.edge < y.edge; });
    // Uses of one edge fold into one entry.
    EdgeUsage* kept = begin;
    // kept marks the last folded entry and it runs ahead. Uses 7 forward, 3 forward, 7 reverse
    // sort to 3, 7, 7 and fold to edge 3 with counts 1 and 0, then edge 7 with counts 1 and 1.
    for (EdgeUsage* it = begin; it != end; ++it) {
        if (it != begin && kept->edge == it->edge) {
            kept->forward += it->forward;
            kept->reverse += it->reverse;
        } else {
            if (it != begin)
                ++kept;
            *kept = *it;
        }
    }
    // kept stands on the last entry rather than past it, hence the 1 added. An empty range has no
    // last entry and is handled apart, or a face without edges would count one.
    std::uint32_t const count = begin == end ? 0 : static_cast<std::uint32_t>(kept - begin) + 1;
    // Cuts off what the fold left over. With first at 10 and three uses folded to two entries, the
    // size goes from 13 to 12, where the next face's slice will start.
    p_usage.resize(first + count);
    QX_CHECK(QxFOIsOkay(p_usage));
    FaceUsage& slot = p_faces[face];
    slot.first = first;
    slot.count = count;
    slot.counted = true;
    usage = &slot;
    return 1000;
}

long QxSpxTopology::GetFaceEdgeUsage(unsigned int face, unsigned int edge, unsigned int& forward,
                                     unsigned int& reverse) const
{
    // An edge that the face does not use leaves both counts at 0 with status 1000; a face index
    // out of range gives 1006.
    forward = 0;
    reverse = 0;
    FaceUsage const* usage = nullptr;
    QX_CHECK(CountFace(face, usage));
    EdgeUsage const* begin = p_usage.begin() + usage->first;
    EdgeUsage const* end = begin + usage->count;
    // The binary search works because CountFace left the slice sorted by edge with one entry for
    // each.
    EdgeUsage const* found =
        std::lower_bound(begin, end, edge, [](EdgeUsage const& x, unsigned int e) { return x.edge < e; });
    if (found != end && found->edge == edge) {
        forward = found->forward;
        reverse = found->reverse;
    }
    return 1000;
}

// The set is added to, not cleared, so calls for several faces gather the union of their edges.
long QxSpxTopology::GetFacesEdges(unsigned int face, QxStdSet<unsigned int>& edges) const
{
    FaceUsage const* usage = nullptr;
    QX_CHECK(CountFace(face, usage));
    // Ascending, so that an empty set grows at its end.
    for (std::uint32_t i = 0; i < usage->count; ++i) {
        edges.insert(p_usage[usage->first + i].edge);
        QX_CHECK(QxFOIsOkay(edges));
    }
    return 1000;
}

// Walks the loops directly rather than the cached counts, because CountFace skips vertex uses and
// the vertices of such loops would be missed. The set is added to, not cleared.
long QxSpxTopology::GetFacesVertices(unsigned int face, QxStdSet<unsigned int>& vertices) const
{
    QxSpxSolidFace const* record = p_components->GetFace(face);
    if (record == nullptr)
        return QX_FAIL(1006);
    for (std::uint32_t k = 0; k < record->p_loops.size(); ++k) {
        QxSpxSolidLoop const* loop = p_components->GetLoop(record->p_loops[k]);
        for (std::uint32_t j = 0; j < loop->p_edge_uses.size(); ++j) {
            QxSpxSolidEdgeUse const* use = loop->p_edge_uses[j];
            if (use->p_is_edge) {
                QX_CHECK(GetEdgesVertices(use->p_index, vertices));
            } else {
                vertices.insert(use->p_index);
                QX_CHECK(QxFOIsOkay(vertices));
            }
        }
    }
    return 1000;
}

long QxSpxTopology::GetEdgesVertices(unsigned int edge, QxStdSet<unsigned int>& vertices) const
{
    QxSpxSolidEdge const* record = p_components->GetEdge(edge);
    if (record == nullptr)
        return QX_FAIL(1006);
    // For a closed edge, start and end are the same vertex and the set keeps it once.
    vertices.insert(record->p_start_vertex);
    QX_CHECK(QxFOIsOkay(vertices));
    vertices.insert(record->p_end_vertex);
    QX_CHECK(QxFOIsOkay(vertices));
    return 1000;
}
