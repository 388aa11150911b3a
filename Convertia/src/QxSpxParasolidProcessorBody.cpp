// Bodies: regions, shells, faces, loops, fins, edges and vertices into one
// topology store per body, then a B-rep, a non-manifold B-rep or, when faces
// failed, an exploded B-rep.

#include "QxSpxParasolidProcessor.h"
#include "QxParasolidInternal.h"

#include <cstdio>
#include <new>

namespace {

// Walks a body node down through its pointers and fills one Aid, whose components hold the faces,
// loops, edges and vertices under store indices. Vertices and edges are first looked up in the Aid
// by node index, so faces that reach the same node share one stored item. Success is 1000; a
// failure below a face climbs to ProcessFaces, which logs it and goes on with the next face. From
// there a flag travels up to ProcessBody, which picks the kind of solid by it and adds the body's
// attributes to what was made.
char const* const s_source = "QxSpxParasolidProcessor";

long my_Sense(QxParasolidData const& node, bool& forward)
{
    char sense = '+';
    PS_PASS_ON(node.GetChar(QxStdString("sense"), sense));
    // Any character other than '+' counts as reversed.
    forward = sense == '+';
    return 1000;
}

} // namespace

// Appends at most one object. With the exploded flag set, the solid is made from the faces in the
// store and the shells are not used, even those that came out whole; otherwise the shells are
// sorted into a solid. A flagged body without a stored face yields no object and no message here.
long QxSpxParasolidProcessor::ProcessBody(unsigned int index, QxStdVector<QxSpxObject*>& objects)
{
    QxParasolidData const* body = NodeOf(index);
    if (body == nullptr)
        PS_FAIL(1001);
    // The list may already hold objects on entry; the attributes go only to those from this
    // position on.
    std::uint32_t before = objects.size();
    // Lives for this body alone, so no vertex or edge is shared with another body.
    Aid aid;
    unsigned int region = 0;
    PS_PASS_ON(QxPsReadPointer(*body, "region", region));
    QxStdVector<QxSpxShell*> shells;
    QxShieldContainerOfPointers<QxStdVector<QxSpxShell*>, QxSpxShell* const*> shield(shells);
    bool exploded = false;
    PS_PASS_ON(ProcessRegions(aid, region, shells, exploded));
    QxStdAutoPtr<QxSpxAbstractSolid> solid;
    if (exploded) {
        if (aid.GetComponents().GetNumberFaces() != 0)
            PS_PASS_ON(MakeExplodedBrep(aid.GetComponents(), solid));
    } else if (shells.size() != 0) {
        shield.Release(); // the sorting takes the shells over, whatever it answers
        PS_PASS_ON(SortShellsIntoSolid(aid.GetComponents(), shells, solid));
    } else {
        char text[64];
        std::snprintf(text, sizeof text, "Body %u has no shells?", index);
        PS_PASS_ON(logger.Send(QX_MESSAGE_WARNING, text));
    }
    if (solid.get() != nullptr) {
        objects.push_back(solid.get());
        PS_PASS_ON(QxFOIsOkay(objects));
        // Released only after the check on the list, so that a push that did not succeed leaves
        // the solid with its holder.
        solid.release();
    }
    unsigned int attributes = 0;
    PS_PASS_ON(QxPsReadPointer(*body, "attributes_features", attributes));
    QxStdAutoPtr<QxSpxAttribute> list;
    PS_PASS_ON(ProcessAttributes(attributes, list));
    PS_PASS_ON(AddIdProperty(index, list));
    for (std::uint32_t i = before; i < objects.size(); ++i)
        PS_PASS_ON(objects[i]->AddMimickedAttributes(list.get()));
    return 1000;
}

// Gathers the shells of all regions into one list. The flag is raised further down and not lowered
// again, so one bad shell marks the whole body.
long QxSpxParasolidProcessor::ProcessRegions(Aid& aid, unsigned int first, QxStdVector<QxSpxShell*>& shells,
                                             bool& exploded)
{
    QxParasolidLinkedListIterator regions(file, "next", first);
    for (unsigned int r = regions.Next(); r != 0; r = regions.Next()) {
        unsigned int shell = 0;
        PS_PASS_ON(QxPsReadPointer(*regions.GetNode(), "shell", shell));
        if (shell != 0)
            PS_PASS_ON(ProcessShell(aid, shell, shells, exploded));
    }
    return 1000;
}

// The shells of a region are walked one after the other, not by recursion, so
// that a chain that loops back ends after one round.
long QxSpxParasolidProcessor::ProcessShell(Aid& aid, unsigned int index, QxStdVector<QxSpxShell*>& shells,
                                           bool& exploded)
{
    if (NodeOf(index) == nullptr)
        PS_FAIL(1001);
    QxParasolidLinkedListIterator chain(file, "next", index);
    for (unsigned int s = chain.Next(); s != 0; s = chain.Next()) {
        QxParasolidData const& shell = *chain.GetNode();
        unsigned int front = 0, face = 0, edge = 0, vertex = 0;
        PS_PASS_ON(QxPsReadPointer(shell, "front_face", front));
        PS_PASS_ON(QxPsReadPointer(shell, "face", face));
        PS_PASS_ON(QxPsReadPointer(shell, "edge", edge));
        PS_PASS_ON(QxPsReadPointer(shell, "vertex", vertex));
        // A shell without front faces adds nothing and does not mark the body as exploded.
        if (front == 0)
            continue;
        QxStdVector<QxSpxFaceUse> faces;
        // ProcessFaces resets its flag on entry. Handing it exploded itself would let a good shell
        // wipe out the mark of an earlier bad one.
        bool failed = false;
        PS_PASS_ON(ProcessFaces(aid, front, faces, failed));
        // A chain that gives no face counts as failed too. The faces that did succeed are already
        // in the store, where the exploded solid finds them, so dropping this list does not lose
        // them.
        if (failed || faces.size() == 0) {
            exploded = true;
            continue;
        }
        QxStdAutoPtr<QxSpxShell> made(new QxSpxShell(aid.GetComponents()));
        if (made.get() == nullptr)
            PS_FAIL(1002);
        PS_PASS_ON(made->SetFaces(faces));
        shells.push_back(made.get());
        PS_PASS_ON(QxFOIsOkay(shells));
        made.release();
    }
    return 1000;
}

// A face that cannot be made is not an error of this method: 1000 with exploded set is a normal
// answer. Errors from the logger or the tracker do end the walk. The warning is tested against the
// flag before the flag is raised, so it appears once per call however many faces fail.
long QxSpxParasolidProcessor::ProcessFaces(Aid& aid, unsigned int first, QxStdVector<QxSpxFaceUse>& faces,
                                           bool& exploded)
{
    exploded = false;
    QxParasolidLinkedListIterator chain(file, "next_front", first);
    for (unsigned int f = chain.Next(); f != 0; f = chain.Next()) {
        long status = ProcessFace(aid, f, faces);
        if (status != 1000) {
            char text[64];
            std::snprintf(text, sizeof text, "Unable to make face %u", f);
            PS_PASS_ON(logger.SendWithReason(QX_MESSAGE_ERROR, text, status));
            if (!exploded)
                PS_PASS_ON(logger.Send(QX_MESSAGE_WARNING, "Unable to create all faces.  Shifting to exploded B-rep"));
            exploded = true;
        }
        if (tracker != nullptr)
            PS_PASS_ON(tracker->Heartbeat());
    }
    return 1000;
}

// The face enters the store only when its loops, surface and attributes are ready, so a failure on
// the way leaves no half-made face. Loops, edges and vertices added by then do stay in the store.
long QxSpxParasolidProcessor::ProcessFace(Aid& aid, unsigned int index, QxStdVector<QxSpxFaceUse>& faces)
{
    QxParasolidData const* face = NodeOf(index);
    if (face == nullptr)
        PS_FAIL(1001);
    QxStdVector<std::uint32_t> loops;
    unsigned int loop = 0;
    PS_PASS_ON(QxPsReadPointer(*face, "loop", loop));
    if (loop != 0)
        PS_PASS_ON(ProcessLoop(aid, loop, loops));
    unsigned int surfaceIndex = 0;
    PS_PASS_ON(QxPsReadPointer(*face, "surface", surfaceIndex));
    QxStdAutoPtr<QxSpxSurface> surface;
    PS_PASS_ON(ProcessSurface(surfaceIndex, surface));
    bool forward = true;
    PS_PASS_ON(my_Sense(*face, forward));
    // Comes on top of the surface node's own sense, which ProcessSurface has already applied, so
    // two reversals cancel out. With the sense worked into the surface, the face use below is made
    // with true in either case.
    if (!forward)
        PS_PASS_ON(QxSpxInvertedSurface::InvertSurface(surface));
    unsigned int attributes = 0;
    PS_PASS_ON(QxPsReadPointer(*face, "attributes_features", attributes));
    QxStdAutoPtr<QxSpxAttribute> list;
    PS_PASS_ON(ProcessAttributes(attributes, list));
    PS_PASS_ON(AddIdProperty(index, list));
    std::uint32_t stored = 0;
    PS_PASS_ON(aid.GetComponents().AddNewFace(surface.release(), true, false, loops, 0.0, list.release(), stored));
    faces.push_back(QxSpxFaceUse(stored, true));
    PS_PASS_ON(QxFOIsOkay(faces));
    return 1000;
}

long QxSpxParasolidProcessor::ProcessLoop(Aid& aid, unsigned int index, QxStdVector<std::uint32_t>& loops)
{
    if (NodeOf(index) == nullptr)
        PS_FAIL(1001);
    QxParasolidLinkedListIterator chain(file, "next", index);
    for (unsigned int l = chain.Next(); l != 0; l = chain.Next()) {
        std::uint32_t stored = 0;
        // The stored loop has to exist first, because ProcessFins adds its edges under this index.
        PS_PASS_ON(aid.GetComponents().AddLoop(stored));
        unsigned int fin = 0;
        PS_PASS_ON(QxPsReadPointer(*chain.GetNode(), "halfedge", fin));
        PS_PASS_ON(ProcessFins(aid, stored, fin));
        loops.push_back(stored);
        PS_PASS_ON(QxFOIsOkay(loops));
    }
    return 1000;
}

// A fin names the vertex it ends at; the one it starts from is read from the fin before it. Sense
// tells whether the fin runs along its edge, so the two are put in the edge's own order. With
// vertex 7 on the fin and 5 on the one before, '+' gives an edge from 5 to 7 and '-' one from 7 to
// 5. Fins on opposite sides of an edge thus ask for it with the same ends.
long QxSpxParasolidProcessor::ProcessFins(Aid& aid, std::uint32_t loop, unsigned int first)
{
    if (NodeOf(first) == nullptr)
        PS_FAIL(1001);
    QxParasolidLinkedListIterator ring(file, "forward", first);
    for (unsigned int f = ring.Next(); f != 0; f = ring.Next()) {
        QxParasolidData const& fin = *ring.GetNode();
        unsigned int edge = 0, vertex = 0;
        bool forward = true;
        PS_PASS_ON(QxPsReadPointer(fin, "edge", edge));
        PS_PASS_ON(my_Sense(fin, forward));
        PS_PASS_ON(QxPsReadPointer(fin, "vertex", vertex));
        std::uint32_t start = 0, end = 0;
        bool hasVertices = vertex != 0;
        if (hasVertices) {
            QxParasolidData const* backward = nullptr;
            PS_PASS_ON(FollowPointer(fin, "backward", backward));
            unsigned int other = 0;
            PS_PASS_ON(QxPsReadPointer(*backward, "vertex", other));
            if (other == 0)
                PS_FAIL(1001);
            unsigned int from = forward ? other : vertex;
            unsigned int to = forward ? vertex : other;
            PS_PASS_ON(ProcessVertex(aid, from, start));
            PS_PASS_ON(ProcessVertex(aid, to, end));
        } else {
            unsigned int backward = 0;
            PS_PASS_ON(QxPsReadPointer(fin, "backward", backward));
            // Without a vertex the edge closes on itself, so its fin must be alone in the loop: it
            // is its own predecessor and the ring has no second fin.
            if (backward != f || f != first)
                PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
        }
        if (edge != 0) {
            std::uint32_t stored = 0;
            PS_PASS_ON(ProcessEdge(aid, edge, hasVertices, start, end, stored));
            PS_PASS_ON(aid.GetComponents().AddLoopEdge(loop, true, stored, forward));
        } else {
            // No edge means the loop is a single point, so a vertex is required. The call below
            // then passes a vertex index with false, where the one above passes an edge index with
            // true.
            if (!hasVertices)
                PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
            PS_PASS_ON(aid.GetComponents().AddLoopEdge(loop, false, start, true));
        }
    }
    return 1000;
}

long QxSpxParasolidProcessor::ProcessVertex(Aid& aid, unsigned int index, std::uint32_t& vertex)
{
    if (aid.VertexAlreadyProcessed(index)) {
        vertex = aid.GetVertexIndex(index);
        return 1000;
    }
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    unsigned int pointIndex = 0;
    PS_PASS_ON(QxPsReadPointer(*node, "point", pointIndex));
    point position;
    PS_PASS_ON(ProcessPoint(pointIndex, position));
    PS_PASS_ON(aid.GetComponents().AddVertex(position, vertex));
    PS_PASS_ON(aid.VertexProcessed(index, vertex));
    return 1000;
}

long QxSpxParasolidProcessor::ProcessPoint(unsigned int index, point& position)
{
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    QxPsVector at{};
    PS_PASS_ON(node->GetVector(QxStdString("pvec"), at));
    position = QxConvertPoint(at);
    return 1000;
}

// The ends count only for the call that creates the edge; a later fin gets the same edge back and
// its ends are ignored. They are taken by value, so a vertex made here for a closed edge does not
// reach the caller.
long QxSpxParasolidProcessor::ProcessEdge(Aid& aid, unsigned int index, bool hasVertices, std::uint32_t start,
                                          std::uint32_t end, std::uint32_t& edge)
{
    if (aid.EdgeAlreadyProcessed(index)) {
        edge = aid.GetEdgeIndex(index);
        return 1000;
    }
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    unsigned int curveIndex = 0;
    PS_PASS_ON(QxPsReadPointer(*node, "curve", curveIndex));
    QxStdAutoPtr<QxSpxCurve> curve;
    QxSpxSolidComponents& store = aid.GetComponents();
    if (curveIndex != 0) {
        // A closed edge has no vertex node, yet the store wants ends, so one vertex made on the
        // curve serves as both. It is not registered in the Aid, since no node stands for it.
        if (!hasVertices) {
            point on;
            PS_PASS_ON(GetPointOnCurve(curveIndex, on));
            PS_PASS_ON(store.AddVertex(on, start));
            end = start;
        }
        PS_PASS_ON(ProcessCurve(curveIndex, true, store.GetVertex(start), 0.0, true, store.GetVertex(end), 0.0,
                                curve));
    } else {
        unsigned int fin = 0;
        PS_PASS_ON(QxPsReadPointer(*node, "halfedge", fin));
        PS_PASS_ON(GetBestCurveFromFin(fin, curve));
        // An edge without a curve of its own or on any fin has no geometry:
        // its face fails and the body is exploded.
        if (curve.get() == nullptr)
            PS_FAIL(1001);
        if (!hasVertices) {
            point a, b;
            PS_PASS_ON(curve->GetEndPoints(a, b));
            PS_PASS_ON(store.AddVertex(a, start));
            end = start;
        }
    }
    double tolerance = 0;
    PS_PASS_ON(node->GetDouble(QxStdString("tolerance"), tolerance));
    if (tolerance == QxParasolidNullDouble)
        tolerance = 0; // no tolerance of its own: the body's applies
    PS_PASS_ON(store.AddEdge(start, curve.release(), true, end, tolerance, edge));
    // An edge that failed before this point is not registered, so the next fin that reaches it
    // tries again.
    PS_PASS_ON(aid.EdgeProcessed(index, edge));
    return 1000;
}

// Two senses are involved. ProcessCurve applies that of the curve node; the fin's own is taken out
// here, so that the result runs along the edge and not along the fin. Curves from opposite fins
// can then replace each other.
long QxSpxParasolidProcessor::GetCurveFromFin(QxParasolidData const& fin, QxStdAutoPtr<QxSpxCurve>& curve)
{
    unsigned int index = 0;
    PS_PASS_ON(QxPsReadPointer(fin, "curve", index));
    QxStdAutoPtr<QxSpxCurve> made;
    PS_PASS_ON(ProcessCurve(index, made));
    bool forward = true;
    PS_PASS_ON(my_Sense(fin, forward));
    curve.reset(made.release());
    if (!forward)
        PS_PASS_ON(ReverseCurve(curve));
    return 1000;
}

// Tries the curves of the fins linked by "other" and keeps the one with the lowest score. On a tie
// the earlier one stays: scores 5, 3, 3 keep the second. When no fin has a curve the answer is
// still 1000 and the holder is left as it was, so the caller has to test it.
long QxSpxParasolidProcessor::GetBestCurveFromFin(unsigned int first, QxStdAutoPtr<QxSpxCurve>& curve)
{
    if (NodeOf(first) == nullptr)
        PS_FAIL(1001);
    unsigned int best = 4294967295u;
    QxParasolidLinkedListIterator ring(file, "other", first);
    for (unsigned int f = ring.Next(); f != 0; f = ring.Next()) {
        QxParasolidData const& fin = *ring.GetNode();
        unsigned int curveIndex = 0;
        PS_PASS_ON(QxPsReadPointer(fin, "curve", curveIndex));
        if (curveIndex == 0)
            continue;
        QxStdAutoPtr<QxSpxCurve> candidate;
        PS_PASS_ON(GetCurveFromFin(fin, candidate));
        unsigned int score = 0;
        PS_PASS_ON(EstimateDifficulty(candidate.get(), score));
        if (score < best) {
            best = score;
            curve.reset(candidate.release());
        }
    }
    return 1000;
}
