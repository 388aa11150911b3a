// The STEP import driver, its preparation pass and the entity dispatch.

#include "QxSpxStepImportInternal.h"

#include <cstring>
#include <new>

// ---------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------

QxSpxStepProcessor::QxSpxStepProcessor(QxStepFile& file, ::stacks* workspace, QxAbstractMessageLogger& log,
                                       QxProgressTrackerInterface* progress)
    : stepFile(file), stacks(workspace), logger(log), tracker(progress), currentAid(nullptr),
      isOneSpaceDesigner(false), lengthUnit(QX_NO_UNITS), lengthFactor(1.0), angleFactor(1.0), tolerance(0.0),
      mainContext(0), isProEngineer(false), isCadstar(false), keepFileModel(false), processDepth(0),
      badReference(0)
{
    // Converters reached without the driver (header reading, tests) still find
    // a store; SendToInterface starts a fresh one.
    currentAid = new (std::nothrow) QxSpxSolidComponentsAid<unsigned int>();
}

// Frees what the processor still holds: the current store, the stores parked on aidStack and the
// objects kept as map values in shapeInstances and itemAttributes. Code that takes an object out
// of one of these maps for good must remove its entry too, or the object is deleted a second time
// here.
QxSpxStepProcessor::~QxSpxStepProcessor()
{
    delete currentAid;
    for (std::uint32_t i = 0; i < aidStack.size(); ++i)
        delete aidStack[i];
    for (QxStdMap<unsigned int, QxSpxAssemblyInstance*>::Entry* e = shapeInstances.begin();
         e != shapeInstances.end(); ++e)
        delete e->second;
    for (QxStdMap<unsigned int, QxSpxAttribute*>::Entry* e = itemAttributes.begin(); e != itemAttributes.end(); ++e)
        delete e->second;
}

// Counterpart of PushFreshAid: drops the current store and brings back the one pushed last. With
// store A on the stack and B current, the end of the scope deletes B, makes A current and leaves
// the stack empty.
PopSCAStackOnDestruction::~PopSCAStackOnDestruction()
{
    delete p_current;
    // Cleared first because an empty stack supplies no replacement, and the deleted pointer would
    // otherwise stay in place.
    p_current = nullptr;
    if (!(p_stack.size() == 0)) {
        p_current = p_stack.back();
        p_stack.pop_back();
    }
}

// Unlike plain QxStepFind, this remembers the number that could not be resolved, so that
// WarnSkipped can name it in the message. A reference of 0 also yields null, but it records 0, the
// value that stands for no bad reference.
QxStepBase const* QxSpxStepProcessor::Lookup(unsigned int number) const
{
    QxStepBase const* instance = QxStepFind(stepFile, number);
    if (!instance)
        badReference = number;
    return instance;
}

// For an instance that exists but has the wrong kind, which Lookup can't detect. The line comes
// from the caller, so the report points at the place that rejected the instance and not at this
// function.
long QxSpxStepProcessor::WrongReference(unsigned int number, int line) const
{
    badReference = number;
    return QxStepImportFail(1001, line);
}

// Parks the current store and starts an empty one, so that nested work doesn't mix its entries
// with those of the outer level. PopSCAStackOnDestruction undoes the push.
long QxSpxStepProcessor::PushFreshAid()
{
    aidStack.push_back(currentAid);
    QX_CHECK(QxFOIsOkay(aidStack));
    currentAid = new (std::nothrow) QxSpxSolidComponentsAid<unsigned int>();
    if (currentAid)
        return 1000;
    // Undoes the push: after a failed allocation the outer store is current again and the stack is
    // as it was, so the caller can go on or leave without a null store.
    currentAid = aidStack.back();
    aidStack.pop_back();
    return QX_FAIL(1002);
}

// Null means that the number has no attributes, which is not an error. The map keeps ownership, so
// callers must not delete what they get.
QxSpxAttribute const* QxSpxStepProcessor::GetItemAttributes(unsigned int number) const
{
    QxStdMap<unsigned int, QxSpxAttribute*>::Entry const* e = itemAttributes.find(number);
    return e != itemAttributes.end() ? e->second : nullptr;
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

long QxSpxStepProcessor::Warn(QxMessageSeverityClass level, char const* format, unsigned int first)
{
    // The format must hold exactly one %d. A logger that refuses the message makes this fail as
    // well, so a caller that wraps the call in QX_CHECK stops there even though the event itself
    // was only worth a message.
    QxStdString text;
    QX_CHECK(QxStepFormat(text, format, first));
    QX_CHECK(logger.Send(level, text));
    return 1000;
}

// The format must hold two %d, filled in the order first, second.
long QxSpxStepProcessor::Warn(QxMessageSeverityClass level, char const* format, unsigned int first,
                              unsigned int second)
{
    QxStdString text;
    QX_CHECK(QxStepFormat(text, format, first, second));
    QX_CHECK(logger.Send(level, text));
    return 1000;
}

// A converter's failure names the instance and its keyword; the walk goes on.
long QxSpxStepProcessor::WarnSkipped(unsigned int number, QxStepBase const* instance, long code)
{
    QxStdString keyword;
    // A keyword that can't be read must not suppress the message, so a question mark takes its
    // place.
    if (QxStepInstanceKeyword(instance, keyword) != 1000)
        keyword = "?";
    QX_CHECK(QxFOIsOkay(keyword));
    // Losing a solid, a face or a shell model leaves a visible gap in the result and is logged as
    // an error; other instances give a warning. QxStepIsA accepts null, so a null instance counts
    // as a warning.
    bool const leavesOut = QxStepIsA(instance, QxStepType_solid_model) ||
                           QxStepIsA(instance, QxStepType_face) ||
                           QxStepIsA(instance, QxStepType_shell_based_surface_model);
    char buffer[600];
    // The second number is named only when it adds something. If #40 fails because Lookup did not
    // find #77, the message names both; if the recorded number is #40 itself, the short form is
    // used.
    if (badReference != 0 && badReference != number)
        std::snprintf(buffer, sizeof buffer,
                      "Unable to convert entity #%d %s: #%d is missing or of the wrong kind (status %ld); skipped",
                      static_cast<int>(number), keyword.c_str(), static_cast<int>(badReference), code);
    else
        std::snprintf(buffer, sizeof buffer, "Unable to convert entity #%d %s (status %ld); skipped",
                      static_cast<int>(number), keyword.c_str(), code);
    // Reset so that the next failure isn't blamed on this reference. When a child reports its own
    // bad reference and its parent then fails too, the parent's message carries only the parent's
    // number, unless the parent has recorded a new one.
    badReference = 0;
    QxStdString text(buffer);
    QX_CHECK(QxFOIsOkay(text));
    QX_CHECK(logger.Send(leavesOut ? QX_MESSAGE_ERROR : QX_MESSAGE_WARNING, text));
    return 1000;
}

// ---------------------------------------------------------------------------
// Identifiers and passing
// ---------------------------------------------------------------------------

long QxSpxStepProcessor::MakeStepID(unsigned int number, QxSpxIdProperty*& property)
{
    // Set to null up front, so that a caller sees no stale pointer when the function fails.
    property = nullptr;
    QxStepIdentifier* id = new (std::nothrow) QxStepIdentifier(number);
    if (!id)
        return QX_FAIL(1002);
    property = new QxSpxIdProperty(id);
    if (!property) {
        delete id;
        return QX_FAIL(1002);
    }
    return 1000;
}

// The object must not be null, as it is used without a test. Once the property has been added,
// this function no longer deletes it.
long QxSpxStepProcessor::AddStepID(unsigned int number, QxSpxObject* object)
{
    QxSpxIdProperty* property = nullptr;
    QX_CHECK(MakeStepID(number, property));
    object->AddAttribute(property);
    return 1000;
}

// Ownership of the object stays with the caller, which deletes it after the importer has returned,
// whether or not the importer accepted it.
long QxSpxStepProcessor::PassObject(QxSpxImporterInterface& importer, unsigned int number, QxSpxObject* object)
{
    // Declared before the scope because locals are destroyed in reverse order: the identifier
    // handed to the scope is still alive while the scope is torn down.
    QxStepIdentifier id(number);
    QxSpxTemporaryAttributes scope(object);
    QX_CHECK(scope.AddIdAttribute(id));
    QX_CHECK(::PassObject(importer, id, object));
    return 1000;
}

// Tells whether an instance holds anything beyond empty structure. Null entries and objects of
// major type 2 don't count, and type 14 is a nested instance that is searched in turn. An instance
// whose only entry is a type 14 holding nothing but type 2 objects therefore gives false.
bool QxSpxStepProcessor::ActualObjectPresent(QxSpxAssemblyInstance const* instance) const
{
    if (!instance)
        return false;
    for (QxSpxObject* const* o = instance->Begin(); o != instance->End(); ++o) {
        if (!*o)
            continue;
        int const major = (*o)->GetMajorType();
        if (major == 2)
            continue;
        if (major == 14) {
            if (ActualObjectPresent(static_cast<QxSpxAssemblyInstance const*>(*o)))
                return true;
            // An empty nested instance settles nothing, as a later sibling may still hold a real
            // object.
            continue;
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Driver
// ---------------------------------------------------------------------------

// An importer's answer that it ran out of memory: the objects it was not
// given would be missing from a read that reported success, so the read
// ends with it where other refusals let the importer go on.
static bool my_OutOfMemory(long status) { return status == 1002; }

// The length must not exceed that of the prefix. Text shorter than the length is rejected first,
// so a text of 8 characters never matches a length of 12.
static bool my_StartsWith(QxStdString const& text, char const* prefix, std::size_t length)
{
    return text.length() >= length && std::strncmp(text.c_str(), prefix, length) == 0;
}

// Derives the flags for sender-specific handling from the file header. A file without a file_name
// entry is accepted and answers 1000. It has to run before PrepForRead, which reads isCadstar, and
// before ReleaseModel, which drops the header.
long QxSpxStepProcessor::SetQuirkFlags()
{
    isOneSpaceDesigner = false;
    QxStepBase const* header = stepFile.GetHeader().GetName();
    QxStep_file_name const* name = header ? header->Get_file_name() : nullptr;
    if (!name)
        return 1000;
    isOneSpaceDesigner = my_StartsWith(name->preprocessor_version, "OneSpaceDesigner STEP processor", 30);
    isProEngineer = my_StartsWith(name->preprocessor_version, "PRO/ENGINEER", 12);
    isCadstar = my_StartsWith(name->originating_system, "CADSTAR 3D", 10);
    return 1000;
}

// After a release, instance pointers and iterators taken from stepFile are dead, so this may be
// called only when conversion is complete. With keepFileModel set nothing is freed, and the answer
// is still 1000.
long QxSpxStepProcessor::ReleaseModel()
{
    if (keepFileModel)
        return 1000;
    stepFile.GetData().ReleaseMemory();
    stepFile.GetHeader().Release();
    QxNewDeletePool::CleanStepPool();
    return 1000;
}

namespace {

// Deletes the objects of a list when the scope ends.
class QxStepObjectList {
public:
    QxStepObjectList() {}
    // Frees the objects on early returns and exceptions as well as at the normal end, since
    // PassObject leaves them with the list.
    ~QxStepObjectList()
    {
        for (std::uint32_t i = 0; i < objects.size(); ++i)
            delete objects[i];
    }
    // Runs in parallel with numbers: objects[i] was made from instance numbers[i], so both vectors
    // must grow together.
    QxStdVector<QxSpxObject*> objects;
    QxStdVector<unsigned int> numbers;

    // A copy would hold the same pointers, and both lists would delete them.
    QxStepObjectList(QxStepObjectList const&) = delete;
    QxStepObjectList& operator=(QxStepObjectList const&) = delete;
};

} // namespace

// Runs the whole import. It looks for something to pass in four stages, from whole products down
// to loose shape groups, then solids, surface models and sets, then single faces, and a stage that
// finds something ends the search. A file in which nothing is found still answers 1000; running
// out of memory gives 1002.
long QxSpxStepProcessor::SendToInterface(QxSpxImporterInterface& importer)
{
    try {
        QX_CHECK(SetQuirkFlags());
        // Entries left by the constructor or by an earlier read must not leak into this one. If
        // the new store can't be made, currentAid is null, which the destructor accepts.
        delete currentAid;
        currentAid = new (std::nothrow) QxSpxSolidComponentsAid<unsigned int>();
        if (!currentAid)
            return QX_FAIL(1002);
        // Must come before the search stages: it fills componentDefinitions, shapeGroups and
        // propertyRepresentations, which decide what counts as a root or a loose shape.
        QX_CHECK(PrepForRead());

        QxHeaderInfo header;
        QX_CHECK(FillInHeader(header));
        QX_CHECK(importer.PassHeader(header));

        // The order of the six counts is a contract between CountAll, the importer and the log
        // report; all three must change together.
        unsigned int counts[6];
        QX_CHECK(CountAll(counts));
        QX_CHECK(importer.PassEntityCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]));
        QX_CHECK(ReportEntityCounts(logger, counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]));

        QxProgressTrackerCountdownWrapper countdown(tracker);
        // Two steps for each shape representation or complex instance. One that satisfies both
        // tests is counted once, so three representations and one separate complex instance give
        // 8.
        unsigned int steps = 0;
        for (QxStepDataIndex::Entry const* e = stepFile.Begin(); e != stepFile.End(); ++e)
            if (QxStepIsA(e->second, QxStepType_shape_representation) ||
                (e->second && e->second->IsType(QxStepType_complex)))
                steps += 2;
        QX_CHECK(countdown.StartCountdown(steps));

        // Exactly 0.0 is the constructor's mark for a tolerance not found yet, so the comparison
        // is meant to be exact. The default must be in place before the importer is told and
        // before the conversions begin.
        if (tolerance == 0.0) {
            QX_CHECK(logger.Send(QX_MESSAGE_WARNING, "Unable to find p_tolerance in file.  Using 1e-5."));
            tolerance = 1e-5;
        }
        QX_CHECK(importer.PassTolerance(tolerance));

        // Roots. A refused root is skipped without a message of its own, as
        // the other fallbacks skip theirs.
        QxStepObjectList roots;
        // A root is a product that no other product uses as a component. With products #10 and #20
        // and a usage whose related product is #20, only #10 is taken here, and #20 is left to the
        // product that uses it.
        for (QxStepDataIndex::Entry const* e = stepFile.Begin(); e != stepFile.End(); ++e) {
            if (!QxStepIsA(e->second, QxStepType_product_definition) ||
                componentDefinitions.find(e->first) != componentDefinitions.end())
                continue;
            Result made;
            // Calls the converter directly, so the nesting count, the nameStatus entry and the
            // skip message of Process do not apply to the root itself.
            if (ProcessProduct(e->first, e->second, made) != 1000 || !made.get())
                continue;
            // A product without real content isn't kept. If this holds for all candidates, the
            // list stays empty and the search falls through to the loose shapes.
            if (!ActualObjectPresent(static_cast<QxSpxAssemblyInstance const*>(made.get())))
                continue;
            roots.objects.push_back(made.get());
            roots.numbers.push_back(e->first);
            QX_CHECK(QxFOIsOkay(roots.objects));
            QX_CHECK(QxFOIsOkay(roots.numbers));
            made.release();
        }
        // Building and passing are separate loops for the sake of memory: once all roots exist,
        // the file model can be freed before the importer starts to work on them.
        if (!(roots.objects.size() == 0)) {
            // Nothing below reads the model any more.
            QX_CHECK(ReleaseModel());
            // An importer that refuses one root still receives the others, and
            // the read succeeds: the refusal is the importer's to report. One
            // that ran out of memory ends the read (see my_OutOfMemory).
            for (std::uint32_t i = 0; i < roots.objects.size(); ++i)
                if (my_OutOfMemory(PassObject(importer, roots.numbers[i], roots.objects[i])))
                    return QX_FAIL(1002);
            return 1000;
        }

        // Loose shapes.
        bool found = false;
        // Reached only when no product gave a root, so shape groups are passed without any product
        // structure around them.
        QxStdVector<unsigned int> loose;
        QX_CHECK(shapeGroups.GetUnusedRepresentationGroups(loose));
        for (std::uint32_t i = 0; i < loose.size(); ++i) {
            // Representations attached to a plain property, as collected by PrepForRead, are not
            // shapes of their own and are left out.
            if (propertyRepresentations.find(loose[i]) != propertyRepresentations.end())
                continue;
            QX_CHECK(countdown.Tick());
            Result made;
            if (Process(loose[i], made) != 1000)
                continue;
            if (my_OutOfMemory(PassObject(importer, loose[i], made.get())))
                return QX_FAIL(1002);
            // Set even when the importer refused the object for a reason other than memory,
            // because the file did contain a shape. A failed conversion leaves it false, so if all
            // groups fail the next stage is tried.
            found = true;
        }
        if (found)
            return 1000;

        // Solids, surface models and sets.
        for (QxStepDataIndex::Entry const* e = stepFile.Begin(); e != stepFile.End(); ++e) {
            QxStepBase const* instance = e->second;
            QxStdVector<unsigned int> numbers;
            if (QxStepIsA(instance, QxStepType_manifold_solid_brep) ||
                QxStepIsA(instance, QxStepType_geometric_set)) {
                numbers.push_back(e->first);
            } else if (QxStepIsA(instance, QxStepType_shell_based_surface_model)) {
                // The model is split into its boundaries, so that one bad shell doesn't cost the
                // others. A model #50 with boundaries #51 and #52 gives two objects with the
                // numbers 51 and 52, and none with 50.
                QxStep_shell_based_surface_model const* model = instance->Get_shell_based_surface_model();
                if (model)
                    for (std::uint32_t k = 0; k < model->sbsm_boundary.size(); ++k) {
                        numbers.push_back(model->sbsm_boundary[k].number);
                        QX_CHECK(QxFOIsOkay(numbers));
                    }
            } else if (instance && instance->IsType(QxStepType_complex) &&
                       IsClassInfoPresent(instance, QxStepType_manifold_solid_brep)) {
                // A complex instance carries several types in one record, so the solid is
                // recognised by its class information and passed under the number of the whole
                // record.
                numbers.push_back(e->first);
            } else {
                continue;
            }
            QX_CHECK(QxFOIsOkay(numbers));
            for (std::uint32_t k = 0; k < numbers.size(); ++k) {
                Result made;
                if (Process(numbers[k], made) != 1000)
                    continue;
                QX_CHECK(AddStepID(numbers[k], made.get()));
                if (my_OutOfMemory(PassObject(importer, numbers[k], made.get())))
                    return QX_FAIL(1002);
                found = true;
            }
        }
        if (found)
            return 1000;

        // Single faces.
        for (QxStepDataIndex::Entry const* e = stepFile.Begin(); e != stepFile.End(); ++e) {
            // Last stage, so nothing is recorded as found: the read succeeds with or without
            // faces.
            if (!QxStepIsA(e->second, QxStepType_face_surface))
                continue;
            QxStdAutoPtr<QxSpxTrimmedSurface> face;
            if (MakeTrimmedSurfaceFromFace(e->first, face) != 1000 || !face.get())
                continue;
            QX_CHECK(AddStepID(e->first, face.get()));
            if (my_OutOfMemory(PassObject(importer, e->first, face.get())))
                return QX_FAIL(1002);
        }
        return 1000;
    } catch (std::bad_alloc const&) {
        // Plain new and the standard containers report lack of memory by an exception; it becomes
        // the same status as a failed nothrow allocation. The locals are destroyed on the way, so
        // roots already collected are freed.
        return QX_FAIL(1002);
    }
}

// ---------------------------------------------------------------------------
// Preparation pass
// ---------------------------------------------------------------------------

long QxSpxStepProcessor::PrepForRead()
{
    // Fills the tables that the conversion depends on, in an order that matters: representations
    // enter shapeGroups first, relationships are handled next, and mapped items come last because
    // they read the finished groups and productShapes.
    QxProgressTrackerCountdownWrapper countdown(tracker);
    // Each type listed here has a matching Tick in a loop below. A type added in one place must be
    // added in the other, or the progress runs short or over.
    unsigned int steps = 0;
    for (QxStepDataIndex::Entry const* e = stepFile.Begin(); e != stepFile.End(); ++e) {
        QxStepBase const* i = e->second;
        if (QxStepIsA(i, QxStepType_shape_representation) ||
            QxStepIsA(i, QxStepType_shape_representation_relationship) ||
            QxStepIsA(i, QxStepType_presentation_layer_assignment) || QxStepIsA(i, QxStepType_styled_item) ||
            QxStepIsA(i, QxStepType_assembly_component_usage) ||
            QxStepIsA(i, QxStepType_shape_definition_representation) ||
            QxStepIsA(i, QxStepType_context_dependent_shape_representation))
            ++steps;
    }
    QX_CHECK(countdown.StartCountdown(steps));

    for (QxStepDataIndex::Entry const* e = stepFile.Begin(); e != stepFile.End(); ++e) {
        if (!QxStepIsA(e->second, QxStepType_shape_representation))
            continue;
        QxStep_representation const* rep = e->second->Get_representation();
        QX_CHECK_ASSERT(rep);
        QX_CHECK(shapeGroups.AddShapeRepresentation(e->first));
        QX_CHECK(countdown.Tick());
        // The first shape representation in index order supplies the main context; later ones
        // don't replace it.
        if (mainContext == 0)
            mainContext = rep->context_of_items.number;
        for (std::uint32_t k = 0; k < rep->items.size(); ++k) {
            // An item listed by several representations keeps the context of the last. If #12 is
            // in #30 with context #5 and then in #31 with context #6, it ends up with #6.
            itemContexts[rep->items[k].number] = rep->context_of_items.number;
            QX_CHECK(QxFOIsOkay(itemContexts));
        }
    }

    for (QxStepDataIndex::Entry const* e = stepFile.Begin(); e != stepFile.End(); ++e) {
        if (!QxStepIsA(e->second, QxStepType_shape_representation_relationship))
            continue;
        // A failing relationship costs only a warning, and the remaining ones are still processed.
        // The same holds for layers and styles below.
        if (ProcessShapeRepresentationRelationship(e->first, e->second) != 1000)
            QX_CHECK(Warn(QX_MESSAGE_WARNING, "Error in preliminary processing of entity #%d", e->first));
        QX_CHECK(countdown.Tick());
    }

    for (QxStepDataIndex::Entry const* e = stepFile.Begin(); e != stepFile.End(); ++e) {
        QxStepBase const* i = e->second;
        if (QxStepIsA(i, QxStepType_presentation_layer_assignment)) {
            if (ProcesssPresentationLayerAssignment(e->first, i) != 1000)
                QX_CHECK(Warn(QX_MESSAGE_WARNING, "Error processing layer entity #%d", e->first));
            QX_CHECK(countdown.Tick());
        } else if (QxStepIsA(i, QxStepType_styled_item)) {
            if (ProcesssStyledItem(e->first, i) != 1000)
                QX_CHECK(Warn(QX_MESSAGE_WARNING, "Error processing style entity #%d", e->first));
            QX_CHECK(countdown.Tick());
        } else if (QxStepIsA(i, QxStepType_assembly_component_usage)) {
            QxStep_product_definition_relationship const* usage = i->Get_product_definition_relationship();
            QX_CHECK_ASSERT(usage);
            componentUsages.push_back(e->first);
            // The related product is the component side of the usage. Being in this set keeps it
            // from becoming a root in SendToInterface.
            componentDefinitions.insert(usage->related_product_definition.number);
            QX_CHECK(QxFOIsOkay(componentUsages));
            QX_CHECK(QxFOIsOkay(componentDefinitions));
            QX_CHECK(countdown.Tick());
        } else if (QxStepIsA(i, QxStepType_shape_definition_representation)) {
            // Counted before the lookups, because this branch can leave early through continue.
            QX_CHECK(countdown.Tick());
            QxStep_property_definition_representation const* sdr = i->Get_property_definition_representation();
            QX_CHECK_ASSERT(sdr);
            QxStepBase const* definition = Lookup(sdr->definition.number);
            if (!definition)
                continue;
            // In STEP a product_definition_shape is also a property_definition, so the narrower
            // type must be tested first. Swapped, product shapes would land in
            // propertyRepresentations and be skipped as loose shapes.
            if (QxStepIsA(definition, QxStepType_product_definition_shape)) {
                QxStep_property_definition const* pds = definition->Get_property_definition();
                QX_CHECK_ASSERT(pds);
                unsigned int const product = pds->definition.number;
                QxStdMap<unsigned int, unsigned int>::Entry* entry = productShapes.find(product);
                // The first representation of a product wins. If product #10 is given #30 and then
                // #31, the entry stays at #30; with isCadstar set, #31 is also merged with #30 in
                // shapeGroups.
                if (entry == productShapes.end()) {
                    productShapes[product] = sdr->used_representation.number;
                    QX_CHECK(QxFOIsOkay(productShapes));
                } else if (isCadstar) {
                    QX_CHECK(shapeGroups.MergeShapeRepresentations(entry->second, sdr->used_representation.number));
                }
            } else if (QxStepIsA(definition, QxStepType_property_definition)) {
                propertyRepresentations.insert(sdr->used_representation.number);
                QX_CHECK(QxFOIsOkay(propertyRepresentations));
            }
        } else if (QxStepIsA(i, QxStepType_context_dependent_shape_representation)) {
            QX_CHECK(countdown.Tick());
            QxStep_context_dependent_shape_representation const* cdsr =
                i->Get_context_dependent_shape_representation();
            QX_CHECK_ASSERT(cdsr);
            QxStepBase const* pds = Lookup(cdsr->represented_product_relation.number);
            if (!pds)
                continue;
            QxStep_property_definition const* property = pds->Get_property_definition();
            if (!property)
                continue;
            // Keyed by the instance that the shape definition describes, with the relation as
            // value. A second entry for the same key replaces the first.
            usageRepresentationRelations[property->definition.number] = cdsr->representation_relation.number;
            QX_CHECK(QxFOIsOkay(usageRepresentationRelations));
        }
    }

    for (QxStepDataIndex::Entry const* e = stepFile.Begin(); e != stepFile.End(); ++e) {
        if (!QxStepIsA(e->second, QxStepType_mapped_item))
            continue;
        QxStep_mapped_item const* item = e->second->Get_mapped_item();
        QX_CHECK_ASSERT(item);
        QxStepBase const* source = Lookup(item->mapping_source.number);
        QxStep_representation_map const* map = source ? source->Get_representation_map() : nullptr;
        // A mapped item without a usable map ends the preparation with 1001, and with it the read,
        // whereas the branches above pass over a reference they can't resolve.
        if (!map)
            return QX_FAIL(1001);
        // A product whose shape is inserted through a mapped item is part of something else and
        // must not be a root. If the map points to #30, whose group is #30 and #31, and product
        // #20 has shape #31, then #20 joins componentDefinitions.
        QxStdVector<unsigned int> members;
        unsigned int const rep = map->mapped_representation.number;
        // A representation outside every group stands alone.
        if (shapeGroups.AreShapesInSameGroup(rep, rep))
            QX_CHECK(shapeGroups.GetShapeGroup(rep, members));
        else
            members.push_back(rep);
        QX_CHECK(QxFOIsOkay(members));
        // productShapes is keyed by product while the search is by shape, hence the full scan for
        // each mapped item.
        for (QxStdMap<unsigned int, unsigned int>::Entry const* p = productShapes.begin(); p != productShapes.end();
             ++p)
            for (std::uint32_t k = 0; k < members.size(); ++k)
                if (members[k] == p->second) {
                    componentDefinitions.insert(p->first);
                    QX_CHECK(QxFOIsOkay(componentDefinitions));
                }
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------

namespace {

// Counts one level of dispatch nesting for the length of a scope.
class QxStepDepthGuard {
public:
    explicit QxStepDepthGuard(unsigned int& depth) : p_depth(depth) { ++p_depth; }
    // Runs on every way out of the scope, so a converter that fails early can't leave the count
    // too high.
    ~QxStepDepthGuard() { --p_depth; }
    // A copy would decrement a second time without having incremented.
    QxStepDepthGuard(QxStepDepthGuard const&) = delete;
    QxStepDepthGuard& operator=(QxStepDepthGuard const&) = delete;

private:
    unsigned int& p_depth;
};

} // namespace

// Wraps each conversion with cycle detection, a depth limit and logging. nameStatus holds 0 while
// an instance is in progress, 1 after success and 3 after failure. State 1 doesn't block a new
// request: the instance is simply converted again.
long QxSpxStepProcessor::Process(unsigned int number, QxStepBase const* instance, Result& result)
{
    badReference = 0;
    QxStdMap<unsigned int, unsigned int>::Entry* state = nameStatus.find(number);
    if (state != nameStatus.end()) {
        // Still in progress means that the instance refers back to itself. In a chain #5 to #6 to
        // #5, the second request for #5 finds 0 and is refused with 2325 instead of recursing
        // without end.
        if (state->second == 0)
            return QX_FAIL(2325);
        // A repeated request for a failed instance answers 1001, whatever code
        // the first attempt gave; that code was logged with the first attempt.
        if (state->second == 3)
            return QX_FAIL(1001);
    }
    // Tested before the guard and before nameStatus is touched, so the refusal leaves no trace and
    // the instance can still be converted when reached by a shorter chain.
    if (processDepth >= MaxProcessDepth) {
        // A chain this deep is refused before the stack is at risk.
        QX_CHECK(Warn(QX_MESSAGE_WARNING, "Reference chain too deep at entity #%d; skipped", number));
        return QX_FAIL(2325);
    }
    QxStepDepthGuard depth(processDepth);
    // Must be set before the converter runs, as nested requests rely on it to notice a cycle.
    nameStatus[number] = 0;
    QX_CHECK(QxFOIsOkay(nameStatus));

    QxStepIdentifier id(number);
    long status;
    {
        QxMessageEntityIdentifierWrapper scope(logger, QxMessageEntityType(0), id);
        status = ProcessInternal(number, instance, result);
        // A converter must answer with a positive status. Zero or a negative value is replaced by
        // the assertion's code, so that it is handled as an ordinary failure.
        long const positive = QX_ASSERT2(status > 0);
        if (positive != 1000)
            status = positive;
        if (status == 1000) {
            QX_CHECK(logger.SendEntityCreated());
        } else {
            // 2325 climbs through every level of a cycle or an overlong chain, so only the
            // outermost one reports it. The guard has already counted this call, hence 1 and not
            // 0. Other codes are reported at the level where they occur.
            if (status != 2325 || processDepth == 1)
                QX_CHECK(WarnSkipped(number, instance, status));
            QX_CHECK(logger.SendEntityNotCreated(status));
        }
    }
    // The 3 makes later requests fail at once, without a second conversion or a repeated skip
    // message.
    nameStatus[number] = status == 1000 ? 1u : 3u;
    QX_CHECK(QxFOIsOkay(nameStatus));
    if (status != 1000)
        return QX_FAIL(status);
    return 1000;
}

// Entry point for callers that hold only a number. An unresolved number is recorded by Lookup for
// the caller's message, and success guarantees a non-null result.
long QxSpxStepProcessor::Process(unsigned int number, Result& result)
{
    QxStepBase const* instance = Lookup(number);
    if (!instance)
        return QX_FAIL(1001);
    QX_CHECK(Process(number, instance, result));
    QX_CHECK_ASSERT(result.get());
    return 1000;
}

// Picks the converter by the exact type of the instance, which must not be null. Subtypes aren't
// matched through their base, so each one needs its own case; a type without a case ends in the
// default and answers 1001.
long QxSpxStepProcessor::ProcessInternal(unsigned int number, QxStepBase const* instance, Result& result)
{
    long status = 1001;
    switch (instance->GetType()) {
    case QxStepType_point:
    case QxStepType_cartesian_point:
    case QxStepType_compact_point:
        status = ProcessPoint(number, instance, result);
        break;
    case QxStepType_axis2_placement_3d:
        status = ProcessAxis2(number, instance, result);
        break;
    case QxStepType_circle:
    case QxStepType_ellipse:
        status = ProcessCircleOrEllipse(number, instance, result);
        break;
    case QxStepType_polyline:
        status = ProcessPolyline(number, instance, result);
        break;
    case QxStepType_b_spline_curve_with_knots:
    case QxStepType_uniform_curve:
    case QxStepType_quasi_uniform_curve:
    case QxStepType_bezier_curve:
        status = ProcessBSplineCurve(number, instance, result);
        break;
    case QxStepType_trimmed_curve:
        status = ProcessTrimmedCurve(number, instance, result);
        break;
    case QxStepType_composite_curve:
    case QxStepType_composite_curve_on_surface:
    case QxStepType_boundary_curve:
    case QxStepType_outer_boundary_curve:
        status = ProcessCompositeCurve(number, instance, result);
        break;
    case QxStepType_surface_curve:
    case QxStepType_intersection_curve:
    case QxStepType_seam_curve:
    case QxStepType_bounded_surface_curve:
        status = ProcessSurfaceCurve(number, instance, result);
        break;
    case QxStepType_offset_curve_2d:
        status = ProcessOffsetCurve2d(number, instance, result);
        break;
    case QxStepType_offset_curve_3d:
        status = ProcessOffsetCurve3d(number, instance, result);
        break;
    case QxStepType_plane:
        status = ProcessPlane(number, instance, result);
        break;
    case QxStepType_cylindrical_surface:
        status = ProcessCylindricalSurface(number, instance, result);
        break;
    case QxStepType_conical_surface:
        status = ProcessConicalSurface(number, instance, result);
        break;
    case QxStepType_spherical_surface:
        status = ProcessSphericalSurface(number, instance, result);
        break;
    case QxStepType_toroidal_surface:
    case QxStepType_degenerate_toroidal_surface:
        status = ProcessToroidalSurface(number, instance, result);
        break;
    case QxStepType_surface_of_linear_extrusion:
        status = ProcessSurfaceOfLinearExtrusion(number, instance, result);
        break;
    case QxStepType_surface_of_revolution:
        status = ProcessSurfaceOfRevolution(number, instance, result);
        break;
    case QxStepType_b_spline_surface_with_knots:
    case QxStepType_uniform_surface:
    case QxStepType_quasi_uniform_surface:
    case QxStepType_bezier_surface:
        status = ProcessBSplineSurface(number, instance, result);
        break;
    case QxStepType_rectangular_trimmed_surface:
        status = ProcessRectangularTrimmedSurface(number, instance, result);
        break;
    case QxStepType_curve_bounded_surface:
        status = ProcessCurveBoundedSurface(number, instance, result);
        break;
    case QxStepType_offset_surface:
        status = ProcessOffsetSurface(number, instance, result);
        break;
    case QxStepType_edge_curve:
        status = ProcessEdgeCurve(number, instance, result);
        break;
    case QxStepType_open_shell:
        status = ProcessOpenShell(number, instance, result);
        break;
    case QxStepType_closed_shell:
        status = ProcessClosedShell(number, instance, result);
        break;
    case QxStepType_connected_edge_set:
        status = ProcessConnectedEdgeSet(number, instance, result);
        break;
    case QxStepType_manifold_solid_brep:
    case QxStepType_brep_with_voids:
    case QxStepType_faceted_brep:
        status = ProcessBrep(number, instance, result);
        break;
    case QxStepType_shell_based_surface_model:
        status = ProcessShellBasedSurfaceModel(number, instance, result);
        break;
    case QxStepType_edge_based_wireframe_model:
        status = ProcessEdgeBasedWireframeModel(number, instance, result);
        break;
    case QxStepType_geometric_set:
    case QxStepType_geometric_curve_set:
        status = ProcessGeometricSet(number, instance, result);
        break;
    case QxStepType_shape_representation:
    case QxStepType_manifold_surface_shape_representation:
    case QxStepType_geometrically_bounded_surface_shape_representation:
    case QxStepType_advanced_brep_shape_representation:
    case QxStepType_faceted_brep_shape_representation:
    // A relationship goes to the same converter as the representations, although PrepForRead
    // treats the two separately.
    case QxStepType_shape_representation_relationship:
    case QxStepType_edge_based_wireframe_shape_representation:
    case QxStepType_geometrically_bounded_wireframe_shape_representation:
        status = ProcessShapeRepresentation(number, instance, result);
        break;
    case QxStepType_product_definition:
    case QxStepType_product_definition_with_associated_documents:
        status = ProcessProduct(number, instance, result);
        break;
    case QxStepType_mapped_item:
        status = ProcessMappedItem(number, instance, result);
        break;
    case QxStepType_complex:
        // Records that combine several types have no single type to switch on, so a converter of
        // their own sorts them out.
        status = ProcessMulti(number, instance, result);
        break;
    default:
        return QX_FAIL(1001);
    }
    if (status != 1000)
        return QX_FAIL(status);
    // A converter that claims success without delivering an object is turned into a failure here,
    // so that callers can use the result after 1000.
    QX_CHECK_ASSERT(result.get());
    return 1000;
}

// The typed overloads convert first and check the major type afterwards, as the static_cast itself
// checks nothing. On a mismatch the object is deleted with made and the caller's result stays
// unchanged.
long QxSpxStepProcessor::Process(unsigned int number, QxStdAutoPtr<QxSpxCurve>& result)
{
    Result made;
    QX_CHECK(Process(number, made));
    QX_CHECK_ASSERT(made.get());
    // If an edge #60 asks for curve #61 and gets a surface, 61 is recorded, and the message about
    // #60 can name #61 as being of the wrong kind.
    if (made->GetMajorType() != 4)
        return WrongReference(number, __LINE__);
    result.reset(static_cast<QxSpxCurve*>(made.release()));
    return 1000;
}

// Same scheme as for curves, with major type 5 as the condition for the cast to a surface.
long QxSpxStepProcessor::Process(unsigned int number, QxStdAutoPtr<QxSpxSurface>& result)
{
    Result made;
    QX_CHECK(Process(number, made));
    QX_CHECK_ASSERT(made.get());
    if (made->GetMajorType() != 5)
        return WrongReference(number, __LINE__);
    result.reset(static_cast<QxSpxSurface*>(made.release()));
    return 1000;
}

// Same scheme again for shells, which have major type 8.
long QxSpxStepProcessor::Process(unsigned int number, QxStdAutoPtr<QxSpxShell>& result)
{
    Result made;
    QX_CHECK(Process(number, made));
    QX_CHECK_ASSERT(made.get());
    if (made->GetMajorType() != 8)
        return WrongReference(number, __LINE__);
    // Ownership moves only after the test has passed; release keeps made from deleting the object
    // at the end of the function.
    result.reset(static_cast<QxSpxShell*>(made.release()));
    return 1000;
}
