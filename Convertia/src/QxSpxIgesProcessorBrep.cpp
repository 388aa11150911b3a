// B-rep topology import: vertex and edge lists (502, 504), loops (508), faces
// (510), shells (514) and manifold solids (186) become one topology store with
// its shells and solids; the open-shell and non-manifold B-reps that this
// system writes as named subfigures are rebuilt from them.

#define QX_IGES_SOURCE "QxSpxIges"
#include "QxSpxIgesImportInternal.h"

#include "QxSpxIges.h"

#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"
#include "QxTopology.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <set>

namespace {

typedef QxStdPair<unsigned int, unsigned int> ListKey;
typedef QxStdPair<unsigned int, bool> FaceUse;

// Each value is taken with its own getter and followed by a step; the step
// reports a value of the wrong kind (2021).
long my_ReadInteger(QxFFDIterator& it, int& value)
{
    value = it.GetInteger(0);
    return it++;
}

long my_ReadLogical(QxFFDIterator& it, bool& value)
{
    value = it.GetLogical(false);
    return it++;
}

// The 1-based entry of a list, width values each, after the count: it must be
// named (0 is no entry), within the count and present in the data.
long my_SeekEntry(QxFFDIterator& it, QxFreeFormattedData const& data, unsigned int count, std::int64_t index,
                  unsigned width)
{
    if (index < 1 || index > static_cast<std::int64_t>(count))
        return QX_FAIL(1001);
    std::uint64_t skip = static_cast<std::uint64_t>(index - 1) * width;
    if (!QxIgesCountFits(it, data, static_cast<std::uint64_t>(index), width) || skip > 0x7fffffffu)
        return QX_FAIL(1001);
    if (skip != 0)
        QX_CHECK(it += static_cast<int>(skip));
    return 1000;
}

// A vertex or edge list read up to its 1-based entry: the count, then the
// entry. Each step reports its own failure; the caller reports the entry's.
long my_SeekListEntry(QxFFDIterator& it, QxFreeFormattedData const& data, std::int64_t index, unsigned width)
{
    long status = it++;
    unsigned int count = 0;
    if (status == 1000)
        status = QxIgesReadUnsigned(it, count);
    if (status == 1000)
        status = my_SeekEntry(it, data, count, index, width);
    return status;
}

long my_SendNumber(QxAbstractMessageLogger* logger, QxMessageSeverityClass level, char const* format,
                   unsigned int de)
{
    char text[128];
    std::snprintf(text, sizeof text, format, static_cast<int>(de));
    return QxIgesSend(logger, level, text);
}

// The collected parameter-space curves of one edge use until the store takes them.
class CurveList {
public:
    ~CurveList() { Clear(); }
    void Clear()
    {
        for (std::uint32_t k = 0; k < p_curves.size(); ++k)
            delete p_curves[k];
        p_curves.clear();
    }
    // Gives the list to a taker that frees them whatever happens.
    QxStdVector<QxSpxCurve*> const& HandOver() { return p_curves; }
    void Forget() { p_curves.clear(); }
    long Add(QxSpxCurve* curve)
    {
        p_curves.push_back(curve);
        long status = QxFOIsOkay(p_curves);
        if (status != 1000)
            delete curve;
        return status;
    }

    QxStdVector<QxSpxCurve*> p_curves;
};

// A use read but not yet given to the store: it takes the collected curves.
long my_Hold(QxSpxSolidLoop& held, bool isEdge, unsigned int element, bool sense, CurveList& collected)
{
    QxSpxSolidEdgeUse* use = new (std::nothrow) QxSpxSolidEdgeUse(isEdge, element, sense);
    if (use == nullptr)
        return QX_FAIL(1002);
    held.p_edge_uses.push_back(use);
    long status = QxFOIsOkay(held.p_edge_uses);
    if (status != 1000) {
        delete use;
        return QX_FAIL(status);
    }
    use->p_parameter_curves = collected.HandOver();
    status = QxFOIsOkay(use->p_parameter_curves);
    if (status != 1000) {
        // The list still owns them.
        use->p_parameter_curves.clear();
        return QX_FAIL(status);
    }
    collected.Forget();
    return 1000;
}

// The reversed copies of a use's parameter-space curves, last first. A curve
// that cannot be reversed leaves none, as a curve that cannot be read does.
long my_Reversed(QxStdVector<QxSpxCurve*> const& curves, CurveList& reversed)
{
    for (std::uint32_t k = curves.size(); k-- > 0;) {
        QxSpxCurve* copy = nullptr;
        if (curves[k]->MakeReversedCopy(copy) != 1000 || copy == nullptr) {
            reversed.Clear();
            return 1000;
        }
        QX_CHECK(reversed.Add(copy));
    }
    return 1000;
}

// What can be kept of a solid that could not be made whole: every face made,
// each on its own. A solid whose only shell was made whole but does not close
// keeps that shell as it is, marked as the solid's, so that nothing of the
// file's solid is lost on the way to a writer.
long my_Fallback(QxSpxIges& context, unsigned int de, QxIgesTopologyAid& aid, char const* failure,
                 QxStdAutoPtr<QxSpxObject>& result, QxStdAutoPtr<QxSpxShell>* openShell = nullptr,
                 bool orientation = true)
{
    QxAbstractMessageLogger* logger = context.GetLogger();
    QX_CHECK(my_SendNumber(logger, QX_MESSAGE_ERROR, failure, de));
    QxSpxSolidComponents& store = aid.GetComponents();
    if (store.GetNumberFaces() == 0)
        return QX_FAIL(1001);
    QX_CHECK(QxIgesSend(logger, QX_MESSAGE_INFO, "Creating open shell B-rep using as many of its faces as possible"));
    if (openShell && openShell->get()) {
        QxStdAutoPtr<QxSpxBrep> brep(new QxSpxBrep(store));
        if (brep.get() == nullptr)
            return QX_FAIL(1002);
        QX_CHECK(brep->AddOpenShell(openShell->release(), false));
        brep->MarkReadAsSolid(orientation);
        result.reset(brep.release());
        return 1000;
    }
    QxStdAutoPtr<QxSpxAbstractSolid> solid;
    QX_CHECK(MakeExplodedBrep(store, solid));
    result.reset(solid.release());
    return 1000;
}

// The edges the loops of a shell's faces name, as (edge list, 1-based index)
// in list order, each once. Reading stops quietly at the first record that
// does not parse: the faces' own reading reports it.
void my_EdgesOfShell(QxSpxIges& context, QxFreeFormattedData const& shell, QxStdVector<ListKey>& edges)
{
    std::set<ListKey> keys;
    QxFFDIterator it(shell);
    unsigned int faces = 0;
    if (it++ != 1000 || QxIgesReadUnsigned(it, faces) != 1000 || !QxIgesCountFits(it, shell, faces, 2))
        return;
    for (unsigned int f = 0; f < faces; ++f) {
        unsigned int faceDE = 0;
        bool agrees = false;
        if (QxIgesReadOptionalDE(it, faceDE) != 1000 || my_ReadLogical(it, agrees) != 1000 ||
            !context.ParametersPresent(faceDE))
            break;
        QxFreeFormattedData const& face = context.GetParameters(faceDE);
        QxFFDIterator fit(face);
        unsigned int surfaceDE = 0, loops = 0;
        bool outer = false;
        if (fit++ != 1000 || QxIgesReadOptionalDE(fit, surfaceDE) != 1000 || QxIgesReadUnsigned(fit, loops) != 1000 ||
            my_ReadLogical(fit, outer) != 1000 || !QxIgesCountFits(fit, face, loops, 1))
            break;
        for (unsigned int l = 0; l < loops; ++l) {
            unsigned int loopDE = 0;
            if (QxIgesReadOptionalDE(fit, loopDE) != 1000 || !context.ParametersPresent(loopDE))
                return;
            QxFreeFormattedData const& loop = context.GetParameters(loopDE);
            QxFFDIterator lit(loop);
            unsigned int uses = 0;
            if (lit++ != 1000 || QxIgesReadUnsigned(lit, uses) != 1000 || !QxIgesCountFits(lit, loop, uses, 5))
                return;
            for (unsigned int u = 0; u < uses; ++u) {
                unsigned int type = 0, list = 0, index = 0, curves = 0;
                bool sense = false;
                if (QxIgesReadUnsigned(lit, type) != 1000 || QxIgesReadOptionalDE(lit, list) != 1000 ||
                    QxIgesReadUnsigned(lit, index) != 1000 || my_ReadLogical(lit, sense) != 1000 ||
                    QxIgesReadUnsigned(lit, curves) != 1000 || !QxIgesCountFits(lit, loop, curves, 2) ||
                    (curves != 0 && (lit += static_cast<int>(2 * curves)) != 1000))
                    return;
                if (type == 0)
                    keys.insert(ListKey(list, index));
            }
        }
    }
    for (ListKey const& key : keys) {
        edges.push_back(key);
        if (QxFOIsOkay(edges) != 1000)
            return;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Vertices and edges of the lists
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::ProcessVertex(QxIgesTopologyAid& aid, unsigned int list, unsigned int index,
                                       unsigned int& vertex)
{
    ListKey key(list, index);
    if (aid.VertexAlreadyProcessed(key)) {
        vertex = aid.GetVertexIndex(key);
        return 1000;
    }
    if (!p_context.ParametersPresent(list))
        return QX_FAIL(1001);
    QxFreeFormattedData const& data = p_context.GetParameters(list);
    QxFFDIterator it(data);
    QX_CHECK(my_SeekListEntry(it, data, index, 3));
    point position;
    QX_CHECK(ReadPoint(it, position));
    std::uint32_t made = 0;
    QX_CHECK(aid.GetComponents().AddVertex(position, made));
    QX_CHECK(aid.VertexProcessed(key, made));
    vertex = made;
    return 1000;
}

long QxSpxIgesProcessor::ProcessEdge(QxIgesTopologyAid& aid, unsigned int list, unsigned int index,
                                     unsigned int& edge)
{
    ListKey key(list, index);
    if (aid.EdgeAlreadyProcessed(key)) {
        edge = aid.GetEdgeIndex(key);
        return 1000;
    }
    if (!p_context.ParametersPresent(list))
        return QX_FAIL(1001);
    QxFreeFormattedData const& data = p_context.GetParameters(list);
    QxFFDIterator it(data);
    QX_CHECK(my_SeekListEntry(it, data, index, 5));
    unsigned int curveDE = 0;
    unsigned int startList = 0;
    int startIndex = 0;
    unsigned int endList = 0;
    int endIndex = 0;
    QX_CHECK(QxIgesReadOptionalDE(it, curveDE));
    QX_CHECK(QxIgesReadOptionalDE(it, startList));
    QX_CHECK(my_ReadInteger(it, startIndex));
    QX_CHECK(QxIgesReadOptionalDE(it, endList));
    QX_CHECK(my_ReadInteger(it, endIndex));
    // Vertex-list entries count from 1: 0 or less names none.
    if (startIndex < 1 || endIndex < 1)
        return QX_FAIL(1001);

    QxStdAutoPtr<QxSpxCurve> curve;
    QX_CHECK(p_context.Process(curveDE, curve));
    unsigned int start = 0;
    unsigned int end = 0;
    QX_CHECK(ProcessVertex(aid, startList, static_cast<unsigned int>(startIndex), start));
    QX_CHECK(ProcessVertex(aid, endList, static_cast<unsigned int>(endIndex), end));

    QxSpxSolidComponents& store = aid.GetComponents();
    if (start != end) {
        // Files do not always give the curve the edge's direction.
        point s;
        point e;
        QX_CHECK(curve->GetEndPoints(s, e));
        point ps = store.GetVertex(start);
        point pe = store.GetVertex(end);
        double same = Distance(s, ps) + Distance(e, pe);
        double reversed = Distance(s, pe) + Distance(e, ps);
        if (reversed < same)
            QX_CHECK(ReverseCurve(curve));
    }
    std::uint32_t made = 0;
    QX_CHECK(store.AddEdge(start, curve.release(), true, end, 0.0, made));
    QX_CHECK(aid.EdgeProcessed(key, made));
    edge = made;
    return 1000;
}

// ---------------------------------------------------------------------------
// Loops and faces
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::ProcessLoop(QxIgesTopologyAid& aid, unsigned int loopDE, unsigned int& loop)
{
    return ProcessLoop(aid, loopDE, false, loop);
}

long QxSpxIgesProcessor::ProcessLoop(QxIgesTopologyAid& aid, unsigned int loopDE, bool reverse, unsigned int& loop)
{
    if (!p_context.ParametersPresent(loopDE))
        return QX_FAIL(1001);
    QxFreeFormattedData const& data = p_context.GetParameters(loopDE);
    QxFFDIterator it(data);
    QX_CHECK(it++);
    QxSpxSolidComponents& store = aid.GetComponents();
    std::uint32_t made = 0;
    QX_CHECK(store.AddLoop(made));
    loop = made;

    unsigned int count = 0;
    QX_CHECK(QxIgesReadUnsigned(it, count));
    if (!QxIgesCountFits(it, data, count, 5))
        return QX_FAIL(1001);
    // A reversed loop is held until its last use is read.
    QxSpxSolidLoop held;
    for (unsigned int use = 0; use < count; ++use) {
        unsigned int type = 0;
        unsigned int list = 0;
        unsigned int index = 0;
        QX_CHECK(QxIgesReadUnsigned(it, type));
        QX_CHECK(QxIgesReadOptionalDE(it, list));
        QX_CHECK(QxIgesReadUnsigned(it, index));
        unsigned int element = 0;
        if (type != 0)
            QX_CHECK(ProcessVertex(aid, list, index, element));
        else
            QX_CHECK(ProcessEdge(aid, list, index, element));
        bool sense = false;
        unsigned int curves = 0;
        QX_CHECK(my_ReadLogical(it, sense));
        QX_CHECK(QxIgesReadUnsigned(it, curves));
        if (!QxIgesCountFits(it, data, curves, 2))
            return QX_FAIL(1001);

        CurveList collected;
        bool collecting = true;
        for (unsigned int k = 0; k < curves; ++k) {
            bool iso = false;
            unsigned int curveDE = 0;
            QX_CHECK(my_ReadLogical(it, iso));
            QX_CHECK(QxIgesReadOptionalDE(it, curveDE));
            if (!collecting)
                continue;
            QxStdAutoPtr<QxSpxCurve> curve;
            if (p_context.Process(curveDE, curve) != 1000) {
                // One missing piece makes the whole parameter-space description useless.
                collecting = false;
                collected.Clear();
                continue;
            }
            QX_CHECK(collected.Add(curve.release()));
        }
        if (reverse) {
            QX_CHECK(my_Hold(held, type == 0, element, sense, collected));
            continue;
        }
        QxStdVector<QxSpxCurve*> const& handed = collected.HandOver();
        long status = store.AddLoopEdge(loop, type == 0, element, sense, handed, true);
        collected.Forget();
        QX_CHECK(status);
    }
    // Run the other way, each use is taken against its sense and its
    // parameter-space curves, which follow the use, are reversed with it.
    for (std::uint32_t k = held.p_edge_uses.size(); k-- > 0;) {
        QxSpxSolidEdgeUse const* use = held.p_edge_uses[k];
        CurveList reversed;
        QX_CHECK(my_Reversed(use->p_parameter_curves, reversed));
        QxStdVector<QxSpxCurve*> const& handed = reversed.HandOver();
        long status = store.AddLoopEdge(loop, use->p_is_edge, use->p_index, !use->p_sense, handed, true);
        reversed.Forget();
        QX_CHECK(status);
    }
    return 1000;
}

long QxSpxIgesProcessor::ProcessFace(QxIgesTopologyAid& aid, unsigned int faceDE, bool reverse,
                                     unsigned int& face)
{
    if (!p_context.ParametersPresent(faceDE))
        return QX_FAIL(1001);
    QxFreeFormattedData const& data = p_context.GetParameters(faceDE);
    QxFFDIterator it(data);
    QX_CHECK(it++);
    unsigned int surfaceDE = 0;
    QX_CHECK(QxIgesReadOptionalDE(it, surfaceDE));
    QxStdAutoPtr<QxSpxSurface> surface;
    QX_CHECK(p_context.Process(surfaceDE, surface));
    if (reverse)
        QX_CHECK(QxSpxInvertedSurface::InvertSurface(surface));
    bool writerTurned = false;
    if (p_context.ShouldWeUseProEFaceOrientations() && p_context.DirectoryPresent(surfaceDE)) {
        int type = p_context.GetDirectory(surfaceDE).entityType;
        writerTurned = type == 122 || type == 128;
        if (writerTurned)
            QX_CHECK(QxSpxInvertedSurface::InvertSurface(surface));
    }
    // The file's loops run about its surface. On the surface inverted for
    // the face's use they run the other way, or the face would be bounded
    // against its own normal and its parameter-space curves against its
    // loops.
    bool const reverseLoops = reverse && !writerTurned;

    unsigned int count = 0;
    bool outerFirst = false;
    QX_CHECK(QxIgesReadUnsigned(it, count));
    QX_CHECK(my_ReadLogical(it, outerFirst));
    if (!QxIgesCountFits(it, data, count, 1))
        return QX_FAIL(1001);
    QxStdVector<std::uint32_t> loops;
    for (unsigned int k = 0; k < count; ++k) {
        unsigned int loopDE = 0;
        QX_CHECK(QxIgesReadOptionalDE(it, loopDE));
        unsigned int loop = 0;
        QX_CHECK(ProcessLoop(aid, loopDE, reverseLoops, loop));
        loops.push_back(loop);
        QX_CHECK(QxFOIsOkay(loops));
    }

    QxSpxAttribute* chain = nullptr;
    QX_CHECK(ReadAssociatedAttributes(faceDE, it, chain));
    QxStdAutoPtr<QxSpxAttribute> attributes(chain);
    if (p_context.DirectoryPresent(faceDE)) {
        QxSpxAttribute* directory = nullptr;
        QX_CHECK(MakeAttributesFromDirectory(p_context.GetDirectory(faceDE), directory));
        if (directory != nullptr) {
            if (attributes.get() != nullptr)
                attributes->AddAttribute(directory);
            else
                attributes.reset(directory);
        }
    }

    // Consumers find the outer loop themselves: the file's flag is not trusted.
    std::uint32_t made = 0;
    QX_CHECK(aid.GetComponents().AddNewFace(surface.release(), true, false, loops, 0.0, attributes.release(),
                                                 made));
    face = made;
    QxProgressTrackerInterface* tracker = p_context.GetTracker();
    if (tracker != nullptr)
        QX_CHECK(tracker->Heartbeat());
    return 1000;
}

// ---------------------------------------------------------------------------
// Shells
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::ProcessShell(QxIgesTopologyAid& aid, unsigned int shellDE, bool& allFaces,
                                      QxStdVector<QxStdPair<unsigned int, bool> >& faces,
                                      QxStdAutoPtr<QxSpxShell>& shell)
{
    unsigned int de = shellDE;
    p_context.AdjustShellDEIfNeeded(de);
    if (!p_context.ParametersPresent(de))
        return QX_FAIL(1001);
    QX_CHECK(p_context.MarkEntityUsedAsComponent(de));
    QxFreeFormattedData const& data = p_context.GetParameters(de);
    QxFFDIterator it(data);
    QX_CHECK(it++);
    unsigned int count = 0;
    QX_CHECK(QxIgesReadUnsigned(it, count));
    if (!QxIgesCountFits(it, data, count, 2))
        return QX_FAIL(1001);
    // The store numbers edges in the order of their lists, not in the order
    // the loops meet them: a loop written reversed (a face on an inverted
    // surface) then reads back with the same numbering, and a B-rep written
    // again gives the same lists.
    {
        QxStdVector<ListKey> edges;
        my_EdgesOfShell(p_context, data, edges);
        for (ListKey const* e = edges.begin(); e != edges.end(); ++e) {
            unsigned int edge = 0;
            if (ProcessEdge(aid, e->first, e->second, edge) != 1000)
                break;
        }
    }
    bool surfaceOnly = p_context.IsFaceOrientationSurfaceOnly();
    for (unsigned int k = 0; k < count; ++k) {
        unsigned int faceDE = 0;
        bool agrees = false;
        QX_CHECK(QxIgesReadOptionalDE(it, faceDE));
        QX_CHECK(my_ReadLogical(it, agrees));
        bool reverse = false;
        bool orientation = agrees;
        if (surfaceOnly) {
            // The surface itself is turned to carry the face's orientation.
            reverse = !agrees;
            orientation = true;
        }
        unsigned int face = 0;
        long status = ProcessFace(aid, faceDE, reverse, face);
        if (status != 1000) {
            // A lost face leaves the shell incomplete; the rest are still read
            // so that the caller's fallback keeps as many as possible.
            QX_REPORT(status);
            allFaces = false;
            continue;
        }
        faces.push_back(FaceUse(face, orientation));
        QX_CHECK(QxFOIsOkay(faces));
    }
    if (!allFaces)
        return 1000;
    QxStdAutoPtr<QxSpxShell> made(new QxSpxShell(aid.GetComponents()));
    if (made.get() == nullptr)
        return QX_FAIL(1002);
    QX_CHECK(made->SetFaces(faces));
    shell.reset(made.release());
    return 1000;
}

long QxSpxIgesProcessor::ProcessShell(QxIgesTopologyAid& aid, unsigned int shellDE, bool& allFaces,
                                      QxStdAutoPtr<QxSpxShell>& shell)
{
    QxStdVector<QxStdPair<unsigned int, bool> > faces;
    return ProcessShell(aid, shellDE, allFaces, faces, shell);
}

// ---------------------------------------------------------------------------
// Free-standing shells and manifold solids
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process514Internal(QxIgesTopologyAid& aid, QxStdAutoPtr<QxSpxObject>& result)
{
    QxStdAutoPtr<QxSpxBrep> brep(new QxSpxBrep(aid.GetComponents()));
    if (brep.get() == nullptr)
        return QX_FAIL(1002);
    bool allFaces = true;
    QxStdAutoPtr<QxSpxShell> shell;
    long status = ProcessShell(aid, p_de, allFaces, shell);
    if (status != 1000 || !allFaces || shell.get() == nullptr)
        return QX_FAIL(1001);
    if (shell->IsClosed())
        QX_CHECK(brep->AddClosedShell(shell.release(), true, false));
    else
        QX_CHECK(brep->AddOpenShell(shell.release(), false));
    result.reset(brep.release());
    return 1000;
}

long QxSpxIgesProcessor::Process514(QxStdAutoPtr<QxSpxObject>& result)
{
    QxIgesTopologyAid aid;
    QxStdAutoPtr<QxSpxObject> made;
    long status = Process514Internal(aid, made);
    if (status != 1000) {
        QX_REPORT(status);
        QX_CHECK(my_Fallback(p_context, p_de, aid, "Unable to create shell DE %d", made));
    }
    // A fresh reading of the entity's own parameters puts the iterator before
    // its trailing pointer lists.
    QxFFDIterator it(p_parameters);
    QX_CHECK(it++);
    unsigned int count = 0;
    QX_CHECK(QxIgesReadUnsigned(it, count));
    if (!QxIgesCountFits(it, p_parameters, count, 2))
        return QX_FAIL(1001);
    for (unsigned int k = 0; k < count; ++k) {
        unsigned int face = 0;
        bool agrees = false;
        QX_CHECK(QxIgesReadOptionalDE(it, face));
        QX_CHECK(my_ReadLogical(it, agrees));
    }
    return QxIgesFinish(*this, it, made, result);
}

long QxSpxIgesProcessor::IsVoidShellIgnorable(QxIgesTopologyAid& aid,
                                              QxStdVector<QxStdPair<unsigned int, bool> > const& faces,
                                              bool& ignorable)
{
    QxStdVector<QxStdPair<bool, bool> > groups;
    QX_CHECK(CalculateManifoldStatus(aid.GetComponents(), faces, groups));
    // Open sheets only: nothing that could bound a void.
    bool sheets = groups.size() != 0;
    for (std::uint32_t k = 0; k < groups.size(); ++k) {
        if (!groups[k].first || groups[k].second)
            sheets = false;
    }
    ignorable = sheets;
    return 1000;
}

long QxSpxIgesProcessor::Process186Internal(QxIgesTopologyAid& aid, QxFFDIterator& it,
                                            QxStdAutoPtr<QxSpxObject>& result, QxStdAutoPtr<QxSpxShell>* openShell)
{
    QxStdAutoPtr<QxSpxBrep> brep(new QxSpxBrep(aid.GetComponents()));
    if (brep.get() == nullptr)
        return QX_FAIL(1002);
    unsigned int shellDE = 0;
    bool outerOrientation = false;
    QX_CHECK(QxIgesReadOptionalDE(it, shellDE));
    QX_CHECK(my_ReadLogical(it, outerOrientation));
    p_context.MarkShellDependent(shellDE);

    bool ok = true;
    {
        QxStdAutoPtr<QxSpxShell> shell;
        long status = ProcessShell(aid, shellDE, ok, shell);
        if (status != 1000) {
            QX_REPORT(status);
            ok = false;
        } else if (ok && (shell.get() == nullptr || !shell->IsManifold() || !shell->IsClosed())) {
            // A whole manifold shell that only fails to close goes to the
            // caller's fallback as it is.
            if (openShell && shell.get() != nullptr && shell->IsManifold())
                openShell->reset(shell.release());
            ok = false;
        }
        if (ok)
            QX_CHECK(brep->Create(shell.release(), outerOrientation, false));
    }

    QxAbstractMessageLogger* logger = p_context.GetLogger();
    unsigned int count = 0;
    QX_CHECK(QxIgesReadUnsigned(it, count));
    for (unsigned int k = 0; k < count; ++k) {
        // A count read from the file must not drive the walk past the data.
        if (it.PastEnd())
            return QX_FAIL(1001);
        unsigned int voidDE = 0;
        bool voidOrientation = false;
        QX_CHECK(QxIgesReadOptionalDE(it, voidDE));
        QX_CHECK(my_ReadLogical(it, voidOrientation));
        p_context.MarkShellDependent(voidDE);
        bool vok = true;
        QxStdVector<QxStdPair<unsigned int, bool> > faces;
        QxStdAutoPtr<QxSpxShell> shell;
        long status = ProcessShell(aid, voidDE, vok, faces, shell);
        if (status != 1000 && vok) {
            // Every face was made but they do not form one shell.
            bool ignorable = false;
            QX_CHECK(IsVoidShellIgnorable(aid, faces, ignorable));
            if (ignorable) {
                QX_CHECK(my_SendNumber(logger, QX_MESSAGE_WARNING,
                                            "Shell %d is not connected, and so cannot be used in a manifold B-rep.",
                                            voidDE));
                QX_CHECK(my_SendNumber(logger, QX_MESSAGE_WARNING, "Skipping open shell %d.", voidDE));
                continue;
            }
            vok = false;
        } else if (status != 1000) {
            vok = false;
        }
        if (vok && shell.get() == nullptr)
            vok = false;
        if (vok) {
            if (!shell->IsManifold())
                vok = false;
            if (!shell->IsClosed()) {
                QX_CHECK(my_SendNumber(logger, QX_MESSAGE_WARNING,
                                            "Shell %d is not closed, and so cannot be used in a manifold B-rep.",
                                            voidDE));
                QX_CHECK(my_SendNumber(logger, QX_MESSAGE_WARNING, "Skipping open shell %d.", voidDE));
                continue;
            }
        }
        if (vok)
            QX_CHECK(brep->AddVoidShell(shell.release(), voidOrientation, false));
        else
            ok = false;
    }
    if (!ok)
        return QX_FAIL(1001);
    result.reset(brep.release());
    return 1000;
}

long QxSpxIgesProcessor::Process186(QxStdAutoPtr<QxSpxObject>& result)
{
    QxIgesTopologyAid aid;
    QxFFDIterator it(p_parameters);
    QX_CHECK(it++);
    QxStdAutoPtr<QxSpxObject> made;
    QxStdAutoPtr<QxSpxShell> openShell;
    long status = Process186Internal(aid, it, made, &openShell);
    if (status != 1000) {
        QX_REPORT(status);
        // The open shell stands for the solid only when the store holds
        // nothing else (no void was read into it); the solid's orientation of
        // it was read before the shell.
        bool orientation = true;
        if (openShell.get() != nullptr) {
            QxFFDIterator head(p_parameters);
            unsigned int shellDE = 0;
            if (head++ != 1000 || QxIgesReadOptionalDE(head, shellDE) != 1000 ||
                my_ReadLogical(head, orientation) != 1000 ||
                aid.GetComponents().GetNumberFaces() != openShell->GetFaces().size())
                openShell.reset(nullptr);
        }
        QX_CHECK(my_Fallback(p_context, p_de, aid, "Unable to create B-rep DE %d", made, &openShell, orientation));
        // The failed reading may have stopped anywhere: read the entity's own
        // parameters again so that its trailing pointer lists are found.
        it.Reset();
        QX_CHECK(it++);
        unsigned int value = 0;
        bool flag = false;
        QX_CHECK(QxIgesReadOptionalDE(it, value));
        QX_CHECK(my_ReadLogical(it, flag));
        unsigned int count = 0;
        QX_CHECK(QxIgesReadUnsigned(it, count));
        if (!QxIgesCountFits(it, p_parameters, count, 2))
            return QX_FAIL(1001);
        for (unsigned int k = 0; k < count; ++k) {
            QX_CHECK(QxIgesReadOptionalDE(it, value));
            QX_CHECK(my_ReadLogical(it, flag));
        }
    }
    return QxIgesFinish(*this, it, made, result);
}

// ---------------------------------------------------------------------------
// Solids written as named subfigures
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::TrialProcessOpenBrep(QxFFDIterator& it, QxIgesTopologyAid& aid,
                                              QxStdAutoPtr<QxSpxBrep>& brep)
{
    brep.reset(new QxSpxBrep(aid.GetComponents()));
    if (brep.get() == nullptr)
        return QX_FAIL(1002);
    unsigned int count = 0;
    QX_CHECK(QxIgesReadUnsigned(it, count));
    bool adding = true;
    for (unsigned int k = 0; k < count && !it.PastEnd(); ++k) {
        unsigned int member = 0;
        QX_CHECK(QxIgesReadOptionalDE(it, member));
        if (!adding)
            continue;
        bool ok = true;
        QxStdAutoPtr<QxSpxShell> shell;
        long status = ProcessShell(aid, member, ok, shell);
        if (status == 1000 && ok && shell.get() != nullptr) {
            QX_CHECK(brep->AddOpenShell(shell.release(), false));
            continue;
        }
        // The B-rep keeps the shells before the first that fails; the rest of
        // the list is only read so that the trailing lists follow.
        adding = false;
    }
    return 1000;
}

long QxSpxIgesProcessor::TrialProcessOpenBrep(QxFFDIterator& it, QxStdAutoPtr<QxSpxObject>& result)
{
    QxIgesTopologyAid aid;
    QxStdAutoPtr<QxSpxBrep> brep;
    QX_CHECK(TrialProcessOpenBrep(it, aid, brep));
    result.reset(brep.release());
    return 1000;
}

long QxSpxIgesProcessor::TrialProcessNMTShell(QxFFDIterator& it, QxIgesTopologyAid& aid,
                                              QxStdAutoPtr<QxSpxShell>& shell, bool& orientation)
{
    unsigned int definition = 0;
    QX_CHECK(QxIgesReadOptionalDE(it, definition));
    if (!p_context.ParametersPresent(definition))
        return QX_FAIL(1001);
    QxFreeFormattedData const& data = p_context.GetParameters(definition);
    QxFFDIterator def(data);
    QX_CHECK(def++);
    QX_CHECK(def++);
    QxStdString name = def.GetString(QxStdString());
    QX_CHECK(QxFOIsOkay(name));
    QX_CHECK(def++);
    if (name == "QX NMT Shell reversed")
        orientation = false;
    else if (name == "QX NMT Shell")
        orientation = true;
    else
        return QX_FAIL(1001);

    unsigned int count = 0;
    QX_CHECK(QxIgesReadUnsigned(def, count));
    if (!QxIgesCountFits(def, data, count, 1))
        return QX_FAIL(1001);
    QxStdVector<QxStdPair<unsigned int, bool> > faces;
    for (unsigned int k = 0; k < count; ++k) {
        unsigned int member = 0;
        QX_CHECK(QxIgesReadOptionalDE(def, member));
        bool ok = true;
        QxStdAutoPtr<QxSpxShell> memberShell;
        QX_CHECK(ProcessShell(aid, member, ok, memberShell));
        if (!ok || memberShell.get() == nullptr)
            return QX_FAIL(1001);
        QxStdVector<QxStdPair<unsigned int, bool> > const& uses = memberShell->GetFaces();
        for (std::uint32_t f = 0; f < uses.size(); ++f) {
            faces.push_back(uses[f]);
            QX_CHECK(QxFOIsOkay(faces));
        }
    }
    QxStdAutoPtr<QxSpxShell> made(new QxSpxShell(aid.GetComponents()));
    if (made.get() == nullptr)
        return QX_FAIL(1002);
    // Written as non-manifold: the flags are taken, not computed.
    QX_CHECK(made->SetFaces(faces, false, false));
    shell.reset(made.release());
    return 1000;
}

long QxSpxIgesProcessor::TrialProcessNMTBrep(QxFFDIterator& it, QxStdAutoPtr<QxSpxObject>& result)
{
    QxIgesTopologyAid aid;
    QxStdAutoPtr<QxSpxNMTBrep> solid(new QxSpxNMTBrep(aid.GetComponents()));
    if (solid.get() == nullptr)
        return QX_FAIL(1002);
    unsigned int count = 0;
    QX_CHECK(QxIgesReadUnsigned(it, count));
    for (unsigned int k = 0; k < count; ++k) {
        if (it.PastEnd())
            return QX_FAIL(1001);
        unsigned int member = 0;
        QX_CHECK(QxIgesReadOptionalDE(it, member));
        if (!p_context.DirectoryPresent(member) || !p_context.ParametersPresent(member))
            return QX_FAIL(1001);
        QxFFDIterator memberIt(p_context.GetParameters(member));
        QX_CHECK(memberIt++);
        int type = p_context.GetDirectory(member).entityType;
        if (type == 186) {
            QxStdAutoPtr<QxSpxObject> made;
            QX_CHECK(Process186Internal(aid, memberIt, made));
            if (made.get() == nullptr || made->GetMajorType() != 9)
                return QX_FAIL(1001);
            QxSpxBrep* brep = static_cast<QxSpxBrep*>(made.get());
            QX_CHECK(solid->AddBrep(brep, false));
            made.release();
        } else if (type == 408) {
            QxStdAutoPtr<QxSpxShell> shell;
            bool orientation = true;
            QX_CHECK(TrialProcessNMTShell(memberIt, aid, shell, orientation));
            QX_CHECK(solid->AddShell(shell.release(), orientation, false));
        } else {
            return QX_FAIL(1001);
        }
    }
    // Closed solids alone, with no non-manifold shell among them, are the
    // writer's B-rep of several bodies: each is read as the solid it is, by
    // the subfigure's members, since the kernel form of a non-manifold B-rep
    // can only give their faces apart.
    if (solid->GetNMTShells().size() == 0 && solid->GetBreps().size() > 1)
        return 1000;
    result.reset(solid.release());
    return 1000;
}
