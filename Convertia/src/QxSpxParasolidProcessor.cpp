// The import of a read transmit file: the walk from the root through worlds,
// lists of parts, assemblies, instances and bodies, the tolerance, the counts
// and the order in which objects reach the importer.

#include "QxSpxParasolidProcessor.h"

#include "QxParasolidInternal.h"

#include <cstdio>
#include <new>

#include <spx/iges.h>

namespace {

char const* const s_source = "QxSpxParasolidProcessor";

// A file whose parts contain themselves.
long const s_cycle = 2325;

} // namespace

// An index of 0 is read successfully and stands for no node, so callers for whom the pointer is
// required must test it themselves or go through NodeOf.
long QxPsReadPointer(QxParasolidData const& node, char const* field, unsigned int& index)
{
    PS_PASS_ON(node.GetPointerIndex(QxStdString(field), index));
    return 1000;
}

long QxPsReadVector(QxParasolidData const& node, char const* field, point& value)
{
    // Read into a local first, so a failed read leaves the caller's point unchanged.
    QxPsVector read{};
    PS_PASS_ON(node.GetVector(QxStdString(field), read));
    value = QxConvertVector(read);
    return 1000;
}

// ===========================================================================
// Chains
// ===========================================================================

QxParasolidLinkedListIterator::QxParasolidLinkedListIterator(QxParasolidFile const& file, char const* link,
                                                             QxParasolidData const& node, char const* firstField)
    : file(file), link(link), first(0), index(0), current(nullptr), done(false), visited()
{
    // A node without the field gives an empty chain, not an error, so a caller's loop simply does
    // not run. Callers that need the field must read it themselves, as ProcessAssembly does.
    if (node.GetPointerIndex(QxStdString(firstField), first) != 1000)
        done = true;
}

QxParasolidLinkedListIterator::QxParasolidLinkedListIterator(QxParasolidFile const& file, char const* link,
                                                             unsigned int first)
    : file(file), link(link), first(first), index(0), current(nullptr), done(false), visited()
{
}

// Returns the next node index, or 0 at the end and on each later call. Broken chains end quietly:
// a missing link field, an absent node and a repeated node all count as the end. A ring 5, 7, 5
// yields 5, 7 and then 0.
unsigned int QxParasolidLinkedListIterator::Next()
{
    if (done)
        return 0;
    if (first == 0) {
        done = true;
        return 0;
    }
    if (current == nullptr) {
        index = first;
    } else if (current->GetPointerIndex(QxStdString(link), index) != 1000) {
        done = true;
        return 0;
    }
    // Without the visited test, a chain that links back to an earlier node would never end.
    if (!file.NodePresent(index) || visited.find(index) != visited.end()) {
        done = true;
        return 0;
    }
    visited.insert(index);
    if (QxFOIsOkay(visited) != 1000) {
        done = true;
        return 0;
    }
    current = file.GetNode(index);
    // Looks one link ahead while the current node is still to be returned. A link of 0 or to the
    // node itself ends the chain here, so the next call stops at once. If this read fails, the
    // next call meets the same failure and stops there.
    unsigned int following = 0;
    if (current->GetPointerIndex(QxStdString(link), following) == 1000 && (following == 0 || following == index))
        done = true;
    return index;
}

// ===========================================================================
// Processor
// ===========================================================================

QxSpxParasolidProcessor::QxSpxParasolidProcessor(QxParasolidFile const& file, stacks* workspace,
                                                 QxAbstractMessageLogger& logger, QxProgressTrackerInterface* tracker)
    : file(file), workspace(workspace), logger(logger), tracker(tracker), reportedDefinitions(), parts(),
      inProgress(), geometryInProgress()
{
}

// The map owns the part prototypes. The results hold objects made by MakeCopy and not the
// prototypes themselves, so deleting them here does not delete anything a second time.
QxSpxParasolidProcessor::~QxSpxParasolidProcessor()
{
    if (QxFOIsOkay(parts) != 1000)
        return;
    for (QxStdPair<unsigned int, QxSpxAssemblyInstance*>* e = parts.begin(); e != parts.end(); ++e)
        delete e->second;
}

// One gate for both ways a pointer can lead nowhere: index 0 and an index the file does not hold.
// Callers need just a null test before they use the node.
QxParasolidData const* QxSpxParasolidProcessor::NodeOf(unsigned int index) const
{
    return index != 0 && file.NodePresent(index) ? file.GetNode(index) : nullptr;
}

// The marks form the path currently being walked, not a list of everything seen. A part used twice
// side by side passes, because its first visit has left by then; a part met again inside itself
// fails with s_cycle.
long QxSpxParasolidProcessor::Enter(unsigned int index)
{
    if (inProgress.find(index) != inProgress.end())
        PS_FAIL(s_cycle);
    inProgress.insert(index);
    PS_PASS_ON(QxFOIsOkay(inProgress));
    return 1000;
}

void QxSpxParasolidProcessor::Leave(unsigned int index)
{
    if (inProgress.find(index) != inProgress.end()) {
        inProgress.erase(index);
        QxFOIsOkay(inProgress);
    }
}

namespace {

// Leaves the in-progress mark of one node on every way out.
class my_Visit {
public:
    my_Visit(QxSpxParasolidProcessor& processor, unsigned int index, long (QxSpxParasolidProcessor::*enter)(unsigned int),
             void (QxSpxParasolidProcessor::*leave)(unsigned int))
        : processor(processor), index(index), leave(leave), status((processor.*enter)(index))
    {
    }
    ~my_Visit()
    {
        // Only a visit that got its mark may remove it. If Enter found the index already marked,
        // the mark belongs to an outer visit, and erasing it here would hide the cycle from later
        // checks.
        if (status == 1000)
            (processor.*leave)(index);
    }
    long Status() const { return status; }

private:
    QxSpxParasolidProcessor& processor;
    unsigned int index;
    void (QxSpxParasolidProcessor::*leave)(unsigned int);
    long status;
};

} // namespace

// The mark lasts until the enclosing braces close, so a use inside a switch case needs its own
// block. It expands to several statements and declares visit_, so it cannot be the body of an
// unbraced if or stand twice in one scope.
#define PS_VISIT(index)                                                                                 \
    my_Visit visit_(*this, (index), &QxSpxParasolidProcessor::Enter, &QxSpxParasolidProcessor::Leave); \
    PS_PASS_ON(visit_.Status())

// Unlike QxPsReadPointer, this treats a pointer to no node as a failure. The target is set only on
// success, so callers may use it without a null test.
long QxSpxParasolidProcessor::FollowPointer(QxParasolidData const& node, char const* field,
                                            QxParasolidData const*& target) const
{
    unsigned int index = 0;
    PS_PASS_ON(QxPsReadPointer(node, field, index));
    QxParasolidData const* found = NodeOf(index);
    if (found == nullptr)
        PS_FAIL(1001);
    target = found;
    return 1000;
}

// Returns 1000 once the message is sent, so it reports but does not stop anything. A caller that
// cannot go on has to fail by itself afterwards, as ProcessAssemblyInstance does.
long QxSpxParasolidProcessor::DontKnowHowToHandle(QxParasolidData const& node)
{
    QxStdString name;
    PS_PASS_ON(file.GetSchema().GetName(node.GetType(), name));
    char text[160];
    std::snprintf(text, sizeof text, "Don't know how to handle %s", name.c_str());
    PS_PASS_ON(logger.Send(QX_MESSAGE_ERROR, text));
    return 1000;
}

long QxSpxParasolidProcessor::MakeCounts(QxParasolidData const& node, char const* countField,
                                         char const* degreeField, int& count, int& degree, int& knots) const
{
    short shortDegree = 0;
    PS_PASS_ON(node.GetShortInt(QxStdString(degreeField), shortDegree));
    // The count may be stored as an int or as a short, so the short is tried when the int read
    // fails. The knot number follows from both values: a count of 4 with degree 3 gives 4 + 3 + 1
    // = 8.
    int wide = 0;
    if (node.GetInt(QxStdString(countField), wide) != 1000) {
        short narrow = 0;
        PS_PASS_ON(node.GetShortInt(QxStdString(countField), narrow));
        wide = narrow;
    }
    count = wide;
    degree = shortDegree;
    knots = static_cast<int>(static_cast<long long>(wide) + shortDegree + 1);
    return 1000;
}

// True only if a type 60 node and the surface below it both have a sense other than '+'. A field
// that cannot be read answers false, so the caller gets no separate error.
bool QxSpxParasolidProcessor::DoubleInvertedOffset(unsigned int index) const
{
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr || node->GetType() != 60)
        return false;
    char sense = '+';
    if (node->GetChar(QxStdString("sense"), sense) != 1000 || sense == '+')
        return false;
    QxParasolidData const* surface = nullptr;
    if (FollowPointer(*node, "surface", surface) != 1000)
        return false;
    char inner = '+';
    return surface->GetChar(QxStdString("sense"), inner) == 1000 && inner != '+';
}

// ---------------------------------------------------------------------------
// Tolerance and counts
// ---------------------------------------------------------------------------

long QxSpxParasolidProcessor::GetTolerance(unsigned int index, double& tolerance)
{
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    PS_VISIT(index);
    int type = node->GetType();
    if (type == 101) {
        unsigned int next = 0;
        PS_PASS_ON(QxPsReadPointer(*node, "body", next));
        if (next == 0)
            PS_PASS_ON(QxPsReadPointer(*node, "assembly", next));
        PS_PASS_ON(GetTolerance(next, tolerance));
        return 1000;
    }
    if (IsDefinedPartList(*node)) {
        QxStdVector<unsigned int> entries;
        // An unreadable or empty list, or one whose first entry is absent, is no failure: control
        // falls through to the warning and the default below.
        if (node->GetPointerIndexVector(QxStdString("entries"), entries) == 1000 && entries.size() != 0 &&
            NodeOf(entries[0]) != nullptr) {
            PS_PASS_ON(GetTolerance(entries[0], tolerance));
            return 1000;
        }
    }
    // The read is part of the condition, so an assembly or body without a readable res_linear also
    // ends up with the default of 1e-6.
    if ((type == 10 || type == 12) && node->GetDouble(QxStdString("res_linear"), tolerance) == 1000)
        return 1000;
    PS_PASS_ON(logger.Send(QX_MESSAGE_WARNING, "Unable to find tolerance in file.  Using 1e-6."));
    tolerance = 1e-6;
    return 1000;
}

// Expands to plain names, so it works only where six variables with exactly these names are in
// scope. The order must match the parameters of the counting methods and of PassEntityCounts.
#define PS_COUNTERS points, curves, surfaces, trimmedSurfaces, breps, faces

// Adds to the counters and never resets them, so the caller starts them at 0. Parts are counted
// per use: a body with 6 front faces placed by three instances adds 3 breps and 18 faces. A node
// of unknown type adds nothing and is no error.
long QxSpxParasolidProcessor::CountPart(unsigned int index, unsigned int& points, unsigned int& curves,
                                        unsigned int& surfaces, unsigned int& trimmedSurfaces, unsigned int& breps,
                                        unsigned int& faces)
{
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    PS_VISIT(index);
    switch (node->GetType()) {
    case 10:
        PS_PASS_ON(CountAssembly(index, PS_COUNTERS));
        break;
    case 12:
        PS_PASS_ON(CountBody(index, PS_COUNTERS));
        break;
    case 101:
        PS_PASS_ON(CountWorld(index, PS_COUNTERS));
        break;
    default:
        if (IsDefinedPartList(*node)) {
            QxStdVector<unsigned int> entries;
            PS_PASS_ON(node->GetPointerIndexVector(QxStdString("entries"), entries));
            for (std::uint32_t i = 0; i < entries.size(); ++i)
                PS_PASS_ON(CountPart(entries[i], PS_COUNTERS));
        }
        break;
    }
    return 1000;
}

// Recognises a part list by its name in the file's schema when its type number is not 74, the
// number the switch in ProcessHighLevelObject handles directly. A failed name lookup answers
// false.
bool QxSpxParasolidProcessor::IsDefinedPartList(QxParasolidData const& node) const
{
    QxStdString name;
    return node.GetType() != 74 && file.GetSchema().GetName(node.GetType(), name) == 1000 &&
           name == "PART_XMT_BLOCK";
}

long QxSpxParasolidProcessor::CountWorld(unsigned int index, unsigned int& points, unsigned int& curves,
                                         unsigned int& surfaces, unsigned int& trimmedSurfaces, unsigned int& breps,
                                         unsigned int& faces)
{
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    QxParasolidLinkedListIterator assemblies(file, "next", *node, "assembly");
    for (unsigned int a = assemblies.Next(); a != 0; a = assemblies.Next())
        PS_PASS_ON(CountPart(a, PS_COUNTERS));
    QxParasolidLinkedListIterator bodies(file, "next", *node, "body");
    for (unsigned int b = bodies.Next(); b != 0; b = bodies.Next())
        PS_PASS_ON(CountBody(b, PS_COUNTERS));
    return 1000;
}

// Takes no mark of its own, because CountPart has already marked this index. A second PS_VISIT
// here would find that mark and report a cycle for every assembly.
long QxSpxParasolidProcessor::CountAssembly(unsigned int index, unsigned int& points, unsigned int& curves,
                                            unsigned int& surfaces, unsigned int& trimmedSurfaces,
                                            unsigned int& breps, unsigned int& faces)
{
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    QxParasolidLinkedListIterator instances(file, "next_in_part", *node, "sub_instance");
    for (unsigned int i = instances.Next(); i != 0; i = instances.Next())
        PS_PASS_ON(CountAssemblyInstance(i, PS_COUNTERS));
    return 1000;
}

long QxSpxParasolidProcessor::CountAssemblyInstance(unsigned int index, unsigned int& points, unsigned int& curves,
                                                    unsigned int& surfaces, unsigned int& trimmedSurfaces,
                                                    unsigned int& breps, unsigned int& faces)
{
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    PS_VISIT(index);
    unsigned int part = 0;
    PS_PASS_ON(QxPsReadPointer(*node, "part", part));
    PS_PASS_ON(CountPart(part, PS_COUNTERS));
    return 1000;
}

// The first four counters are unnamed because a body does not add to them, so they keep the
// caller's values. The body counts as one brep even if it has no regions. Faces are found only
// through the front_face chain of each shell.
long QxSpxParasolidProcessor::CountBody(unsigned int index, unsigned int&, unsigned int&, unsigned int&,
                                        unsigned int&, unsigned int& breps, unsigned int& faces)
{
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    QxParasolidLinkedListIterator regions(file, "next", *node, "region");
    for (unsigned int r = regions.Next(); r != 0; r = regions.Next()) {
        // The inner chain starts from the node the outer iterator currently stands on, so it has
        // to be built before the outer iterator moves on.
        QxParasolidLinkedListIterator shells(file, "next", *regions.GetNode(), "shell");
        for (unsigned int s = shells.Next(); s != 0; s = shells.Next()) {
            QxParasolidLinkedListIterator front(file, "next_front", *shells.GetNode(), "front_face");
            for (unsigned int f = front.Next(); f != 0; f = front.Next())
                ++faces;
        }
    }
    ++breps;
    return 1000;
}

// ---------------------------------------------------------------------------
// Conversion
// ---------------------------------------------------------------------------

long QxSpxParasolidProcessor::SendToInterface(QxSpxImporterInterface& importer)
{
    if (NodeOf(1) == nullptr)
        PS_FAIL(1001);
    double tolerance = 0;
    PS_PASS_ON(GetTolerance(1, tolerance));
    PS_PASS_ON(importer.PassTolerance(tolerance));
    {
        QxHeaderInfo header;
        PS_PASS_ON(header.SetGlobalTolerance(tolerance));
        PS_PASS_ON(header.SetGlobalUnits(QX_METERS, 1.0));
        PS_PASS_ON(importer.PassHeader(header));
    }
    unsigned int points = 0, curves = 0, surfaces = 0, trimmedSurfaces = 0, breps = 0, faces = 0;
    PS_PASS_ON(CountPart(1, PS_COUNTERS));
    PS_PASS_ON(importer.PassEntityCounts(PS_COUNTERS));
    PS_PASS_ON(ReportEntityCounts(logger, PS_COUNTERS));

    QxStdVector<QxSpxObject*> objects;
    // Guards the pointers in the vector during the early returns below. A slot must therefore be
    // set to null as soon as something else owns its object.
    QxShieldContainerOfPointers<QxStdVector<QxSpxObject*>, QxSpxObject* const*> shield(objects);
    PS_PASS_ON(ProcessHighLevelObject(1, objects));
    PS_PASS_ON(QxFOIsOkay(objects));
    // An empty result from a complete file is accepted and simply passes no objects. An incomplete
    // file that still gave some objects goes on with those.
    if (objects.size() == 0 && !file.IsComplete()) {
        // Not a file without bodies: the bodies are in the part not read.
        PS_PASS_ON(logger.Send(QX_MESSAGE_ERROR, "The transmit file could not be read to its end and nothing in "
                                                 "the part read could be converted"));
        PS_FAIL(1001);
    }
    for (std::uint32_t i = 0; i < objects.size(); ++i) {
        QxSpxObject* object = objects[i];
        // The slot is cleared before the auto pointer takes the object, so it never has two
        // owners. The importer only borrows it: the object is deleted at the end of each turn,
        // whether or not PassObject succeeded.
        objects[i] = nullptr;
        QxStdAutoPtr<QxSpxObject> held(object);
        PS_PASS_ON(PassObject(importer, object));
    }
    return 1000;
}

// Appends whatever the node yields to one flat vector. Lists come back here for each entry, so
// nested lists leave no level of their own in the result.
long QxSpxParasolidProcessor::ProcessHighLevelObject(unsigned int index, QxStdVector<QxSpxObject*>& objects)
{
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    switch (node->GetType()) {
    case 74: {
        // Assemblies keep their own mark; a list can only hold itself.
        PS_VISIT(index);
        PS_PASS_ON(ProcessArrayOfParts(index, objects));
        return 1000;
    }
    case 101:
        PS_PASS_ON(ProcessWorld(index, objects));
        return 1000;
    case 10: {
        QxStdAutoPtr<QxSpxAssemblyInstance> instance;
        PS_PASS_ON(ProcessAssembly(index, instance));
        // Pushed while the auto pointer still owns it and released only after the vector is known
        // to be good, so a failed push does not lose the instance.
        objects.push_back(instance.get());
        PS_PASS_ON(QxFOIsOkay(objects));
        instance.release();
        return 1000;
    }
    case 12:
        PS_PASS_ON(ProcessBody(index, objects));
        return 1000;
    default: {
        if (IsDefinedPartList(*node)) {
            PS_VISIT(index);
            PS_PASS_ON(ProcessArrayOfParts(index, objects));
            return 1000;
        }
        // The schema name goes into the message, and then the import stops. This is stricter than
        // for a bad instance inside an assembly, which is logged and left out.
        QxStdString name;
        PS_PASS_ON(file.GetSchema().GetName(node->GetType(), name));
        char text[160];
        std::snprintf(text, sizeof text, "Don't know how to handle %s as top node", name.c_str());
        PS_PASS_ON(logger.Send(QX_MESSAGE_ERROR, text));
        PS_FAIL(1001);
    }
    }
}

// Relies on the mark ProcessHighLevelObject took for this index, which catches a list that
// contains itself. The first entry that fails ends the whole list.
long QxSpxParasolidProcessor::ProcessArrayOfParts(unsigned int index, QxStdVector<QxSpxObject*>& objects)
{
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    QxStdVector<unsigned int> entries;
    PS_PASS_ON(node->GetPointerIndexVector(QxStdString("entries"), entries));
    for (std::uint32_t i = 0; i < entries.size(); ++i)
        PS_PASS_ON(ProcessHighLevelObject(entries[i], objects));
    return 1000;
}

// Each assembly and then each body of the world becomes top-level output. Bodies are converted
// directly into the vector here, without the prototype map that serves instances.
long QxSpxParasolidProcessor::ProcessWorld(unsigned int index, QxStdVector<QxSpxObject*>& objects)
{
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    QxParasolidLinkedListIterator assemblies(file, "next", *node, "assembly");
    for (unsigned int a = assemblies.Next(); a != 0; a = assemblies.Next()) {
        QxStdAutoPtr<QxSpxAssemblyInstance> instance;
        PS_PASS_ON(ProcessAssembly(a, instance));
        objects.push_back(instance.get());
        PS_PASS_ON(QxFOIsOkay(objects));
        instance.release();
    }
    QxParasolidLinkedListIterator bodies(file, "next", *node, "body");
    for (unsigned int b = bodies.Next(); b != 0; b = bodies.Next())
        PS_PASS_ON(ProcessBody(b, objects));
    return 1000;
}

long QxSpxParasolidProcessor::ProcessAssembly(unsigned int index, QxStdAutoPtr<QxSpxAssemblyInstance>& result)
{
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    PS_VISIT(index);
    unsigned int first = 0;
    // Read here and not by the iterator, since the iterator would take a missing field for an
    // empty chain. This way a missing field fails, while a value of 0 gives an assembly without
    // objects.
    PS_PASS_ON(QxPsReadPointer(*node, "sub_instance", first));
    QxStdAutoPtr<QxSpxAssembly> assembly(new QxSpxAssembly());
    if (assembly.get() == nullptr)
        PS_FAIL(1002);
    QxParasolidLinkedListIterator instances(file, "next_in_part", first);
    for (unsigned int i = instances.Next(); i != 0; i = instances.Next()) {
        QxStdAutoPtr<QxSpxObject> object;
        // The status is kept and not passed on, so one bad instance does not cost the rest: with
        // one failure among five, the assembly gets four objects and the log gets the reason. Only
        // a failure to add or to log ends the loop.
        long status = ProcessAssemblyInstance(i, object);
        if (status == 1000) {
            PS_PASS_ON(assembly->AddObject(object.release()));
            continue;
        }
        char text[64];
        std::snprintf(text, sizeof text, "Unable to process instance %u", i);
        PS_PASS_ON(logger.SendWithReason(QX_MESSAGE_ERROR, text, status));
    }
    QxSpxAssemblyInstance* instance = new QxSpxAssemblyInstance(assembly.get());
    if (instance == nullptr)
        PS_FAIL(1002);
    // Released only once the instance exists and holds the assembly; on the failure path above,
    // the auto pointer still deletes it.
    assembly.release();
    QxStdAutoPtr<QxSpxAssemblyInstance> made(instance);
    unsigned int attributes = 0;
    PS_PASS_ON(QxPsReadPointer(*node, "attributes_features", attributes));
    QxStdAutoPtr<QxSpxAttribute> list;
    PS_PASS_ON(ProcessAttributes(attributes, list));
    // The id joins the list before the list is applied, so it reaches the instance together with
    // the attributes from the file. Only a plain pointer is passed on, and the list stays owned
    // here.
    PS_PASS_ON(AddIdProperty(index, list));
    PS_PASS_ON(made->AddMimickedAttributes(list.get()));
    result.reset(made.release());
    return 1000;
}

// Converts a part on its first use, keeps it in the map as a prototype and gives each instance a
// copy. If instances 20 and 21 both name part 12, the part is converted once and copied twice. A
// part that fails is not stored, so its next instance tries again.
long QxSpxParasolidProcessor::ProcessAssemblyInstance(unsigned int index, QxStdAutoPtr<QxSpxObject>& result)
{
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    PS_VISIT(index);
    unsigned int part = 0;
    PS_PASS_ON(QxPsReadPointer(*node, "part", part));
    QxStdPair<unsigned int, QxSpxAssemblyInstance*>* cached = parts.find(part);
    if (cached == parts.end()) {
        QxParasolidData const* partNode = NodeOf(part);
        if (partNode == nullptr)
            PS_FAIL(1001);
        QxStdAutoPtr<QxSpxAssemblyInstance> prototype;
        if (partNode->GetType() == 10) {
            PS_PASS_ON(ProcessAssembly(part, prototype));
        } else if (partNode->GetType() == 12) {
            PS_PASS_ON(ProcessBody(part, prototype));
        } else {
            PS_PASS_ON(DontKnowHowToHandle(*partNode));
            PS_FAIL(1001);
        }
        // The map gets the pointer first and the auto pointer lets go only after the map is known
        // to be good. The entry is then looked up again, because the earlier search returned the
        // end and not a usable entry.
        parts[part] = prototype.get();
        PS_PASS_ON(QxFOIsOkay(parts));
        prototype.release();
        cached = parts.find(part);
    }
    QxSpxAssemblyInstance* copy = nullptr;
    PS_PASS_ON(cached->second->MakeCopy(copy));
    QxStdAutoPtr<QxSpxObject> made(copy);
    unsigned int transform = 0;
    PS_PASS_ON(QxPsReadPointer(*node, "transform", transform));
    // An index of 0 leaves the copy where the part itself lies. Otherwise the copy is moved, never
    // the prototype, so one instance's placement does not carry over to the next.
    if (transform != 0) {
        rmatrix* matrix = nullptr;
        PS_PASS_ON(ProcessTransform(transform, matrix));
        PS_PASS_ON(copy->Transform(matrix));
    }
    // Carries the index of the instance, not of the part, so copies of one part can be told apart.
    QxParasolidIdentifier* id = new (std::nothrow) QxParasolidIdentifier(index);
    if (id == nullptr)
        PS_FAIL(1002);
    PS_PASS_ON(AddId(id, copy));
    result.reset(made.release());
    return 1000;
}

// Wraps all objects of a body in one assembly instance, because the prototype map holds a single
// instance per part while the other overload may yield several objects.
long QxSpxParasolidProcessor::ProcessBody(unsigned int index, QxStdAutoPtr<QxSpxAssemblyInstance>& result)
{
    QxStdVector<QxSpxObject*> objects;
    QxShieldContainerOfPointers<QxStdVector<QxSpxObject*>, QxSpxObject* const*> shield(objects);
    PS_PASS_ON(ProcessBody(index, objects));
    PS_PASS_ON(QxFOIsOkay(objects));
    QxStdAutoPtr<QxSpxAssembly> assembly(new QxSpxAssembly());
    if (assembly.get() == nullptr)
        PS_FAIL(1002);
    for (std::uint32_t i = 0; i < objects.size(); ++i) {
        QxSpxObject* object = objects[i];
        // Cleared before the object is handed over, so the shield does not delete what the
        // assembly now holds.
        objects[i] = nullptr;
        PS_PASS_ON(assembly->AddObject(object));
    }
    QxSpxAssemblyInstance* instance = new QxSpxAssemblyInstance(assembly.get());
    if (instance == nullptr)
        PS_FAIL(1002);
    assembly.release();
    result.reset(instance);
    return 1000;
}

long QxSpxParasolidProcessor::ProcessTransform(unsigned int index, rmatrix*& matrix)
{
    QxParasolidData const* node = NodeOf(index);
    if (node == nullptr)
        PS_FAIL(1001);
    QxStdVector<double> rotation;
    PS_PASS_ON(node->GetDoubleVector(QxStdString("rotation_matrix"), rotation));
    // The loop below reads entries 0 to 8, so any other size has to be stopped before it.
    if (rotation.size() != 9)
        PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
    QxPsVector translation{};
    PS_PASS_ON(node->GetVector(QxStdString("translation_vector"), translation));
    double scale = 1;
    PS_PASS_ON(node->GetDouble(QxStdString("scale"), scale));
    double values[9];
    // The scale is folded into the nine matrix entries, while the translation is passed as read.
    // An identity rotation with scale 2 gives a diagonal of 2, and a translation of 5 stays 5.
    for (int i = 0; i < 9; ++i)
        values[i] = rotation[static_cast<std::uint32_t>(i)] * scale;
    PS_PASS_ON(MakeRawTransform(workspace, matrix));
    // A result other than 0 means the library refused the values. Its own error is then converted,
    // so callers see the same kind of status as elsewhere.
    if (N_igs124(values, translation.x, translation.y, translation.z, matrix, workspace) != 0)
        PS_FAIL(ConvertSpxErrorToGkStatus());
    return 1000;
}
