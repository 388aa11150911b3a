// Shape representation groups, products, assemblies, mapped items and the
// placement transforms that put components in place.

#include "QxSpxStepImportInternal.h"

#include <cstring>
#include <new>

// ---------------------------------------------------------------------------
// Groups
// ---------------------------------------------------------------------------

long QxSpxStepShapeRepresentationGroup::AddShapeRepresentation(unsigned int number)
{
    // Numbers are appended without a duplicate check, so insertion order is kept and element 0
    // stays the number the group began with. GetUnusedRepresentationGroups relies on that element.
    shapeRepresentations.push_back(number);
    return QxFOIsOkay(shapeRepresentations);
}

long QxSpxStepShapeRepresentationGroup::AddShapeRepresentations(QxSpxStepShapeRepresentationGroup const* other)
{
    for (std::uint32_t i = 0; i < other->shapeRepresentations.size(); ++i) {
        shapeRepresentations.push_back(other->shapeRepresentations[i]);
        QX_CHECK(QxFOIsOkay(shapeRepresentations));
    }
    return 1000;
}

// The groups vector owns the group objects. groupOf merely borrows them, and after a merge several
// keys point at the same group, so deleting through the map would free it more than once.
QxSpxStepShapeRepresentationManager::~QxSpxStepShapeRepresentationManager()
{
    for (std::uint32_t i = 0; i < groups.size(); ++i)
        delete groups[i];
}

// Starts a group with one member and indexes it by that number. Merging later joins such groups,
// so a number has to be added here before a relationship that mentions it can have any effect.
long QxSpxStepShapeRepresentationManager::AddShapeRepresentation(unsigned int number)
{
    QxSpxStepShapeRepresentationGroup* group = new QxSpxStepShapeRepresentationGroup();
    if (!group)
        return QX_FAIL(1002);
    groups.push_back(group);
    if (QxFOIsOkay(groups) != 1000) {
        delete group;
        return QX_FAIL(1002);
    }
    QX_CHECK(group->AddShapeRepresentation(number));
    groupOf[number] = group;
    QX_CHECK(QxFOIsOkay(groupOf));
    return 1000;
}

// Folds b's group into a's. With groups {10} and {20}, merging 10 and 20 leaves {10, 20} as the
// target and points groupOf[20] at it. A number that was never added, or two numbers already
// together, counts as success with nothing to do.
long QxSpxStepShapeRepresentationManager::MergeShapeRepresentations(unsigned int a, unsigned int b)
{
    QxStdMap<unsigned int, QxSpxStepShapeRepresentationGroup*>::Entry* ga = groupOf.find(a);
    QxStdMap<unsigned int, QxSpxStepShapeRepresentationGroup*>::Entry* gb = groupOf.find(b);
    // The same-group test is more than a shortcut: appending a group to itself would grow the list
    // that AddShapeRepresentations is still walking, and its loop would not end.
    if (ga == groupOf.end() || gb == groupOf.end() || ga->second == gb->second)
        return 1000;
    QxSpxStepShapeRepresentationGroup* target = ga->second;
    QxSpxStepShapeRepresentationGroup* source = gb->second;
    QX_CHECK(target->AddShapeRepresentations(source));
    for (std::uint32_t i = 0; i < source->GetShapeRepresentations().size(); ++i) {
        groupOf[source->GetShapeRepresentations()[i]] = target;
        QX_CHECK(QxFOIsOkay(groupOf));
    }
    // The source keeps its old members and stays in groups, which still owns it. Marking it used
    // stops GetUnusedRepresentationGroups from reporting shapes that now belong to the target.
    source->MarkUsed();
    return 1000;
}

// Searches a's group for b. An unknown a gives false even when a equals b, so a true result also
// means that a was registered.
bool QxSpxStepShapeRepresentationManager::AreShapesInSameGroup(unsigned int a, unsigned int b) const
{
    QxStdMap<unsigned int, QxSpxStepShapeRepresentationGroup*>::Entry const* ga = groupOf.find(a);
    if (ga == groupOf.end())
        return false;
    QxStdVector<unsigned int> const& members = ga->second->GetShapeRepresentations();
    for (std::uint32_t i = 0; i < members.size(); ++i)
        if (members[i] == b)
            return true;
    return false;
}

// The flag belongs to the group, so naming one member covers the others as well. An unknown number
// fails with 1001, unlike in a merge, where it is ignored.
long QxSpxStepShapeRepresentationManager::MarkShapeGroupUsed(unsigned int number)
{
    QxStdMap<unsigned int, QxSpxStepShapeRepresentationGroup*>::Entry* g = groupOf.find(number);
    if (g == groupOf.end())
        return QX_FAIL(1001);
    g->second->MarkUsed();
    return 1000;
}

// Appends to members without clearing it, so a caller wanting just this group must pass an empty
// vector.
long QxSpxStepShapeRepresentationManager::GetShapeGroup(unsigned int number, QxStdVector<unsigned int>& members) const
{
    QxStdMap<unsigned int, QxSpxStepShapeRepresentationGroup*>::Entry const* g = groupOf.find(number);
    if (g == groupOf.end())
        return QX_FAIL(1001);
    QxStdVector<unsigned int> const& list = g->second->GetShapeRepresentations();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        members.push_back(list[i]);
        QX_CHECK(QxFOIsOkay(members));
    }
    return 1000;
}

// Reports one number per unused group, its first member, because processing that one shape
// representation brings in the rest of the group.
long QxSpxStepShapeRepresentationManager::GetUnusedRepresentationGroups(QxStdVector<unsigned int>& firsts) const
{
    for (std::uint32_t i = 0; i < groups.size(); ++i) {
        if (groups[i]->IsUsed())
            continue;
        QX_CHECK_ASSERT(!(groups[i]->GetShapeRepresentations().size() == 0));
        firsts.push_back(groups[i]->GetShapeRepresentations()[0]);
        QX_CHECK(QxFOIsOkay(firsts));
    }
    return 1000;
}

// Groups emptied of their role by a merge are still printed, with their old members and the used
// mark, so a number can appear on more than one line.
long QxSpxStepShapeRepresentationManager::DumpRepresentationGroups() const
{
    for (std::uint32_t i = 0; i < groups.size(); ++i) {
        std::printf("Group:");
        QxStdVector<unsigned int> const& list = groups[i]->GetShapeRepresentations();
        for (std::uint32_t k = 0; k < list.size(); ++k)
            std::printf(" %u", list[k]);
        std::printf("%s\n", groups[i]->IsUsed() ? " (used)" : "");
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Shapes, products, mapped items
// ---------------------------------------------------------------------------

long QxSpxStepProcessor::ProcessShapeRepresentationRelationship(unsigned int, QxStepBase const* instance)
{
    QX_CHECK_ASSERT(QxStepIsA(instance, QxStepType_shape_representation_relationship));
    QxStep_representation_relationship const* relation = instance->Get_representation_relationship();
    QX_CHECK_ASSERT(relation);
    // The relationship yields no object of its own. Its effect is on later steps: the two
    // representations will be built together as one assembly and count as the same shape when a
    // component's side is chosen in GetTransformToUse.
    QX_CHECK(shapeGroups.MergeShapeRepresentations(relation->rep_1.number, relation->rep_2.number));
    return 1000;
}

namespace {

// Returns 1000 for a hit and for a miss, so callers must look at found. A hit hands out a copy
// because callers go on to transform, rename and tag the result, which must not alter the cached
// instance.
long my_CachedCopy(QxStdMap<unsigned int, QxSpxAssemblyInstance*> const& cache, unsigned int number, bool& found,
                   QxSpxStepProcessor::Result& result)
{
    found = false;
    QxStdMap<unsigned int, QxSpxAssemblyInstance*>::Entry const* e = cache.find(number);
    if (e == cache.end())
        return 1000;
    QxSpxAssemblyInstance* copy = nullptr;
    QX_CHECK(e->second->MakeCopy(copy));
    result.reset(copy);
    found = true;
    return 1000;
}

// Caches a copy and leaves the caller's instance with the caller. An earlier entry under the same
// number is deleted and replaced.
long my_Store(QxStdMap<unsigned int, QxSpxAssemblyInstance*>& cache, unsigned int number,
              QxSpxAssemblyInstance const* instance)
{
    // Copying comes before the lookup, so a failed copy leaves an existing cache entry as it was.
    QxSpxAssemblyInstance* copy = nullptr;
    QX_CHECK(instance->MakeCopy(copy));
    QxStdMap<unsigned int, QxSpxAssemblyInstance*>::Entry* e = cache.find(number);
    if (e != cache.end()) {
        delete e->second;
        e->second = copy;
        return 1000;
    }
    cache[number] = copy;
    if (QxFOIsOkay(cache) != 1000) {
        delete copy;
        return QX_FAIL(1002);
    }
    return 1000;
}

} // namespace

// Builds the whole group that number belongs to, not just that one representation. For a group
// {10, 20}, a request for 10 gathers the items of both and caches the outcome under both numbers,
// so a later request for 20 is a cache hit.
long QxSpxStepProcessor::ProcessShapeRepresentation(unsigned int number, QxStepBase const*, Result& result)
{
    bool found = false;
    QX_CHECK(my_CachedCopy(shapeInstances, number, found, result));
    if (found)
        return 1000;
    QX_CHECK(PushFreshAid());
    // Declared right after the push so that its destructor runs on each return below, including
    // the early failures.
    PopSCAStackOnDestruction guard(currentAid, aidStack);
    QxStdAutoPtr<QxSpxAssembly> assembly(new QxSpxAssembly());
    if (!assembly.get())
        return QX_FAIL(1002);
    QxStdVector<unsigned int> members;
    QX_CHECK(shapeGroups.GetShapeGroup(number, members));
    QX_CHECK_ASSERT(!(members.size() == 0));
    for (std::uint32_t m = 0; m < members.size(); ++m) {
        QxStepBase const* member = Lookup(members[m]);
        if (!QxStepIsA(member, QxStepType_shape_representation))
            continue;
        QxStep_representation const* rep = member->Get_representation();
        QX_CHECK_ASSERT(rep);
        QxSpxStack local;
        rmatrix* scaling = nullptr;
        QX_CHECK(MakeScalingTransform(local(), rep->context_of_items.number, scaling));
        bool const scaled = scaling->rows[3][3] != 1.0;
        // Reset for each member, so a placement found in one representation is not applied to the
        // items of the next.
        rmatrix* placement = nullptr;
        // Placements are collected in a pass of their own because one may be listed after the
        // geometry it applies to. If several can be read, the last one wins; one that cannot be
        // read is passed over.
        for (std::uint32_t k = 0; k < rep->items.size(); ++k) {
            QxStepBase const* item = Lookup(rep->items[k].number);
            if (!item || !item->Get_axis2_placement_3d())
                continue;
            QxCoordinateSystem system;
            if (GetAxis3D(item->Get_axis2_placement_3d(), system) != 1000)
                continue;
            QX_CHECK(system.LocalToGlobalTransform(local(), placement));
        }
        for (std::uint32_t k = 0; k < rep->items.size(); ++k) {
            unsigned int const itemNumber = rep->items[k].number;
            Result made;
            // An item that cannot be processed is dropped and the remaining items are still added.
            if (Process(itemNumber, made) != 1000)
                continue;
            // Processing may already have given the object an id, as ProcessMappedItem does, and
            // that one is kept.
            if (!FindAttribute<QxSpxIdProperty>(made->GetFirstAttribute()))
                QX_CHECK(AddStepID(itemNumber, made.get()));
            // Placement must come before scaling, because its offset is in the same unscaled units
            // as the geometry. With a scale of 10, a point at x = 1 and an offset of 5 give 6,
            // then 60; in the reverse order the result would be 15. Objects of major type 2 skip
            // the placement but are still scaled.
            if (placement && made->GetMajorType() != 2)
                QX_CHECK(made->Transform(placement));
            if (scaled)
                QX_CHECK(made->Transform(scaling));
            QX_CHECK(assembly->AddObject(made.get()));
            // Ownership passes to the assembly once AddObject has succeeded; until then made still
            // deletes the object on an early return.
            made.release();
        }
    }
    QX_CHECK(shapeGroups.MarkShapeGroupUsed(number));
    QxStdAutoPtr<QxSpxAssemblyInstance> instance(new QxSpxAssemblyInstance(assembly.get()));
    if (!instance.get())
        return QX_FAIL(1002);
    // The instance holds the assembly from here on, so the auto pointer must let go, but not
    // before the allocation of the instance is known to have worked.
    assembly.release();
    for (std::uint32_t m = 0; m < members.size(); ++m)
        QX_CHECK(my_Store(shapeInstances, members[m], instance.get()));
    result.reset(instance.release());
    return 1000;
}

// Recognises names that say nothing about the component. The comparison is case sensitive, and the
// prefix needs at least one more character: "NAUO_NAME1" matches, while "NAUO_NAME" alone does
// not.
static bool my_IsPlaceholderName(QxStdString const& name)
{
    char const* text = name.c_str();
    return std::strcmp(text, "Next assembly relationship") == 0 ||
           std::strcmp(text, "Next Assembly Relationship") == 0 || std::strcmp(text, " ") == 0 || text[0] == '\0' ||
           (name.length() > 9 && std::strncmp(text, "NAUO_NAME", 9) == 0);
}

// Builds an assembly from the product's own shape plus one child for each usage that names this
// product as the relating side. Children go through Process, so nested products are built depth
// first, and the finished assembly is cached so that a part used many times is built once and then
// copied.
long QxSpxStepProcessor::ProcessProduct(unsigned int number, QxStepBase const*, Result& result)
{
    if (tracker)
        QX_CHECK(tracker->Heartbeat());
    bool found = false;
    QX_CHECK(my_CachedCopy(shapeInstances, number, found, result));
    if (found)
        return 1000;
    QxStdAutoPtr<QxSpxAssembly> assembly(new QxSpxAssembly());
    if (!assembly.get())
        return QX_FAIL(1002);
    QxStdMap<unsigned int, unsigned int>::Entry const* own = productShapes.find(number);
    if (own != productShapes.end()) {
        Result shape;
        // A product without a shape, or with one that fails, still yields an assembly, since it
        // may exist just to hold components.
        if (Process(own->second, shape) == 1000) {
            QX_CHECK(assembly->AddObject(shape.get()));
            shape.release();
        }
    }
    for (std::uint32_t u = 0; u < componentUsages.size(); ++u) {
        unsigned int const usageNumber = componentUsages[u];
        QxStepBase const* usageInstance = Lookup(usageNumber);
        QX_CHECK_ASSERT(usageInstance);
        QxStep_product_definition_relationship const* usage = usageInstance->Get_product_definition_relationship();
        QX_CHECK_ASSERT(usage);
        if (usage->relating_product_definition.number != number)
            continue;
        QxStdMap<unsigned int, unsigned int>::Entry const* relation = usageRepresentationRelations.find(usageNumber);
        // Without a recorded relation there is nothing to place the component with, so the usage
        // is left out.
        if (relation == usageRepresentationRelations.end())
            continue;
        unsigned int const child = usage->related_product_definition.number;
        Result made;
        long const status = Process(child, made);
        // A failing component is logged and skipped, so the rest of the assembly survives it.
        if (status != 1000) {
            QxStdString text;
            QX_CHECK(QxStepFormat(text, "Unable to process component entity #%d", child));
            QX_CHECK(logger.SendWithReason(QX_MESSAGE_ERROR, text, status));
            continue;
        }
        QxSpxIdProperty* id = nullptr;
        QX_CHECK(MakeStepID(usageNumber, id));
        QxStdAutoPtr<QxSpxAttribute> idHolder(id);
        QxSpxIdProperty const* existing = FindAttribute<QxSpxIdProperty>(made->GetFirstAttribute());
        // The child normally carries its own product id already, so the usage id is set as its
        // owner, which tells two occurrences of one part apart. On this branch idHolder is not
        // released and still deletes the new id.
        if (existing) {
            QX_CHECK(const_cast<QxSpxIdProperty*>(existing)->SetAsOwner(id));
        } else {
            made->AddAttribute(idHolder.release());
        }
        QxStdString name = usage->name;
        QX_CHECK(QxFOIsOkay(name));
        // The name falls back in steps: usage name, then usage description, then the child's own
        // name. A usage named "NAUO_NAME7" with a description of " " therefore ends up with what
        // GetName finds for the child.
        if (my_IsPlaceholderName(name)) {
            name = usage->description;
            QX_CHECK(QxFOIsOkay(name));
        }
        if (std::strcmp(name.c_str(), " ") == 0 || name.length() == 0)
            QX_CHECK(GetName(child, name));
        QX_CHECK(QxFOIsOkay(name));
        if (name.length() != 0) {
            // The occurrence name replaces the part name. If no name was found at all, the
            // existing property is left alone.
            QxSpxNameProperty const* property = FindAttribute<QxSpxNameProperty>(made->GetFirstAttribute());
            if (property) {
                QX_CHECK(const_cast<QxSpxNameProperty*>(property)->SetName(name));
            } else {
                QxSpxNameProperty* fresh = new QxSpxNameProperty();
                if (!fresh)
                    return QX_FAIL(1002);
                // Attached before SetName so that the object already owns the property should
                // SetName fail.
                made->AddAttribute(fresh);
                QX_CHECK(fresh->SetName(name));
            }
        }
        unsigned int transformation = 0;
        bool forward = true;
        // The direction has to be settled first, because files differ in which of the two
        // placements belongs to the child. The matrix is then applied to the finished child before
        // it joins the assembly.
        QX_CHECK(GetTransformToUse(child, relation->second, transformation, forward));
        rmatrix* matrix = nullptr;
        QX_CHECK(GetTransformation(transformation, forward, matrix));
        QX_CHECK(made->Transform(matrix));
        QX_CHECK(assembly->AddObject(made.get()));
        made.release();
    }
    QxStdAutoPtr<QxSpxAssemblyInstance> instance(new QxSpxAssemblyInstance(assembly.get()));
    if (!instance.get())
        return QX_FAIL(1002);
    assembly.release();
    QX_CHECK(AddStepID(number, instance.get()));
    QX_CHECK(AddAttributesToObject(number, instance.get()));
    // The caller receives the copy and the cache keeps the original, so moving the result into a
    // parent leaves the cached product unplaced.
    QxSpxAssemblyInstance* copy = nullptr;
    QX_CHECK(instance->MakeCopy(copy));
    result.reset(copy);
    QxStdMap<unsigned int, QxSpxAssemblyInstance*>::Entry* e = shapeInstances.find(number);
    if (e != shapeInstances.end()) {
        delete e->second;
        e->second = instance.release();
    } else {
        shapeInstances[number] = instance.get();
        QX_CHECK(QxFOIsOkay(shapeInstances));
        instance.release();
    }
    return 1000;
}

// Builds the mapped representation, then moves it from the mapping origin to the mapping target.
// With parallel axes, an origin at (0,0,0) and a target at (10,0,0), the shape shifts by 10 along
// x.
long QxSpxStepProcessor::ProcessMappedItem(unsigned int number, QxStepBase const* instance, Result& result)
{
    QxStep_mapped_item const* item = instance ? instance->Get_mapped_item() : nullptr;
    QX_CHECK_ASSERT(item);
    QxStepBase const* source = Lookup(item->mapping_source.number);
    QxStep_representation_map const* map = source ? source->Get_representation_map() : nullptr;
    if (!map)
        return QX_FAIL(1001);
    QX_CHECK(Process(map->mapped_representation.number, result));
    QxSpxStack local;
    rmatrix* matrix = nullptr;
    // The matrix is made on the local workspace, so it is meant for use within this method, unlike
    // the one GetTransformation returns.
    QX_CHECK(MakeTransformation(local(), map->mapping_origin.number, item->mapping_target.number, matrix));
    QX_CHECK(result->Transform(matrix));
    QxStepIdentifier id(number);
    QxSpxIdProperty const* existing = FindAttribute<QxSpxIdProperty>(result->GetFirstAttribute());
    if (existing) {
        QxSpxIdProperty* owner = nullptr;
        QX_CHECK(MakeStepID(number, owner));
        QxStdAutoPtr<QxSpxAttribute> holder(owner);
        QX_CHECK(const_cast<QxSpxIdProperty*>(existing)->SetAsOwner(owner));
    } else {
        QX_CHECK(AddStepID(number, result.get()));
    }
    if (!FindAttribute<QxSpxNameProperty>(result->GetFirstAttribute())) {
        QxSpxNameProperty* name = nullptr;
        QX_CHECK(GetNameAttribute(map->mapped_representation.number, name));
        QxStdAutoPtr<QxSpxAttribute> holder(name);
        bool same = false;
        // Avoids showing the same name on two levels: if the instance holds exactly one object and
        // that object already has this name, nothing is added and holder deletes the property. The
        // major type check must precede the cast.
        if (name && result->GetMajorType() == 14) {
            QxSpxAssemblyInstance const* ai = static_cast<QxSpxAssemblyInstance const*>(result.get());
            if (ai->End() - ai->Begin() == 1 && *ai->Begin()) {
                QxSpxNameProperty const* inner = FindAttribute<QxSpxNameProperty>((*ai->Begin())->GetFirstAttribute());
                same = inner && std::strcmp(inner->GetName().c_str(), name->GetName().c_str()) == 0;
            }
        }
        if (name && !same)
            result->AddAttribute(static_cast<QxSpxNameProperty*>(holder.release()));
    }
    QX_CHECK(AddAttributesToObject(number, result.get()));
    return 1000;
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

long QxSpxStepProcessor::MakeScalingTransform(::stacks* workspace, unsigned int context, rmatrix*& matrix) const
{
    double contextTolerance = 0.0, factor = 1.0, angle = 1.0;
    QxUnits unit = QX_NO_UNITS;
    double scale = 1.0;
    // Scales from the context's units to the target's. If ConversionFactor gives 2, factor is 6
    // and lengthFactor is 1.5, the scale is 0.5 * 4 = 2. A context that cannot be read keeps the
    // scale of 1.
    if (stepFile.GetContext(context, contextTolerance, unit, factor, angle) == 1000)
        scale = (1.0 / ConversionFactor(unit, lengthUnit)) * (factor / lengthFactor);
    // Zero, negative, infinite and NaN scales fall back to 1. The negated comparison matters: NaN
    // > 0.0 is false, so NaN is caught here too.
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;
    QX_CHECK(::MakeScalingTransform(workspace, scale, matrix));
    return 1000;
}

// Builds the matrix that takes the frame of one axis placement to that of another. Both numbers
// must refer to an axis2_placement_3d, otherwise the result is 1001.
long QxSpxStepProcessor::MakeTransformation(::stacks* workspace, unsigned int from, unsigned int to,
                                            rmatrix*& matrix) const
{
    point o[2], x[2], y[2], z[2];
    unsigned int const numbers[2] = {from, to};
    for (int k = 0; k < 2; ++k) {
        QxStepBase const* placement = Lookup(numbers[k]);
        if (!placement || !placement->Get_axis2_placement_3d())
            return QX_FAIL(1001);
        QX_CHECK(GetAxis3D(numbers[k], o[k], x[k], y[k], z[k]));
        // Shapes are already scaled when this matrix is applied, so the origins must be scaled to
        // match. Each uses its own context because the two placements may come from
        // representations with different units. The axes are directions and need no scaling.
        QxStdMap<unsigned int, unsigned int>::Entry const* context = itemContexts.find(numbers[k]);
        if (context != itemContexts.end()) {
            QxSpxStack local;
            rmatrix* scaling = nullptr;
            QX_CHECK(MakeScalingTransform(local(), context->second, scaling));
            point moved;
            A_trapoi(o[k], scaling, &moved);
            o[k] = moved;
        }
    }
    QX_CHECK(MakeRawTransform(workspace, matrix));
    if (G_traort(o[0], x[0], y[0], z[0], o[1], x[1], y[1], z[1], matrix, workspace) != 0) {
        long const status = ConvertSpxErrorToGkStatus();
        // The call has already failed, so a converted status of 1000 is replaced by 1001 to keep
        // the failure from reading as success.
        return QX_FAIL(status == 1000 ? 1001 : status);
    }
    return 1000;
}

// Forward runs from transform_item_1 to transform_item_2, and otherwise the two are swapped. The
// matrix is made on the processor's own stacks because the caller uses it after this method has
// returned.
long QxSpxStepProcessor::GetTransformation(unsigned int number, bool forward, rmatrix*& matrix)
{
    QxStepBase const* instance = Lookup(number);
    QxStep_item_defined_transformation const* t = instance ? instance->Get_item_defined_transformation() : nullptr;
    if (!t)
        return QX_FAIL(1001);
    if (forward)
        QX_CHECK(MakeTransformation(stacks, t->transform_item_1.number, t->transform_item_2.number, matrix));
    else
        QX_CHECK(MakeTransformation(stacks, t->transform_item_2.number, t->transform_item_1.number, matrix));
    return 1000;
}

// Both flags are cleared first, so a caller can reuse its variables for a second representation.
// Anything that is not a shape representation lists neither item.
void QxSpxStepProcessor::CheckForItemsInRepresentation(QxStepBase const* instance, unsigned int first,
                                                       unsigned int second, bool& firstListed,
                                                       bool& secondListed) const
{
    firstListed = false;
    secondListed = false;
    if (!QxStepIsA(instance, QxStepType_shape_representation))
        return;
    QxStep_representation const* rep = instance->Get_representation();
    if (!rep)
        return;
    for (std::uint32_t i = 0; i < rep->items.size(); ++i) {
        if (rep->items[i].number == first)
            firstListed = true;
        else if (rep->items[i].number == second)
            secondListed = true;
    }
}

// Finds the transformation operator in a complex relationship and decides whether it must run
// forward or backward to carry the child into its parent. The aim is that the child's own
// placement is the starting frame.
long QxSpxStepProcessor::GetTransformToUse(unsigned int child, unsigned int relation, unsigned int& transformation,
                                           bool& forward)
{
    QxStepBase const* instance = Lookup(relation);
    if (!instance || !instance->IsType(QxStepType_complex))
        return QX_FAIL(1001);
    transformation = 0;
    forward = true;
    unsigned int rep1 = 0, rep2 = 0;
    QxStdVector<QxStepBase*> const& pieces = static_cast<QxStepMulti const*>(instance)->GetPieces();
    for (std::uint32_t i = 0; i < pieces.size(); ++i) {
        QxStepBase const* p = pieces[i];
        if (!p)
            continue;
        if (p->IsType(QxStepType_representation_relationship_with_transformation)) {
            QxStep_representation_relationship_with_transformation const* r =
                p->Get_representation_relationship_with_transformation();
            if (r)
                transformation = r->transformation_operator.number;
        } else if (p->IsType(QxStepType_representation_relationship)) {
            QxStep_representation_relationship const* r = p->Get_representation_relationship();
            if (r) {
                rep1 = r->rep_1.number;
                rep2 = r->rep_2.number;
            }
        }
    }
    // Zero stands for not found, so the relationship must supply the operator and both
    // representations.
    QX_CHECK_ASSERT(transformation != 0);
    QX_CHECK_ASSERT(rep1 != 0);
    QX_CHECK_ASSERT(rep2 != 0);
    // The child is taken to be on rep_1 unless its shape is grouped with rep_2 and not with rep_1.
    // Groups are compared rather than numbers because the product's shape may be tied to the named
    // representation through a separate relationship.
    bool childOnRep1 = true;
    QxStdMap<unsigned int, unsigned int>::Entry const* shape = productShapes.find(child);
    if (shape != productShapes.end() && !shapeGroups.AreShapesInSameGroup(shape->second, rep1) &&
        shapeGroups.AreShapesInSameGroup(shape->second, rep2))
        childOnRep1 = false;
    QxStepBase const* operatorInstance = Lookup(transformation);
    if (!operatorInstance)
        return QX_FAIL(1001);
    QxStep_item_defined_transformation const* t = operatorInstance->Get_item_defined_transformation();
    // Another kind of operator keeps forward as true and reports success here; GetTransformation
    // then rejects it with 1001.
    if (!t)
        return 1000;
    unsigned int const item1 = t->transform_item_1.number;
    unsigned int const item2 = t->transform_item_2.number;
    bool first = false, second = false;
    CheckForItemsInRepresentation(Lookup(rep1), item1, item2, first, second);
    // Exactly one item in rep_1 settles the matter. If item 2 is listed there and the child is on
    // rep_1, forward is false and the transform runs from item 2 to item 1, starting at the child.
    if (first != second) {
        forward = first ? childOnRep1 : !childOnRep1;
        return 1000;
    }
    // Reached when rep_1 lists neither item or both, so rep_2 decides. Item 2 alone in rep_2
    // implies that item 1 belongs to rep_1, hence forward for a child on rep_1. The remaining
    // cases, including a still undecided one, take the opposite direction.
    CheckForItemsInRepresentation(Lookup(rep2), item1, item2, first, second);
    if (second && !first)
        forward = childOnRep1;
    else
        forward = !childOnRep1;
    return 1000;
}
