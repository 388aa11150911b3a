// Names, colours and layers of imported objects; entity counts and the header.

#include "QxSpxStepImportInternal.h"

#include "QxSpxStep.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

bool NameIsHashDigits(char const* text)
{
    // Null and any text not starting with '#' are refused, and the loop gives up at the first
    // character that is not a digit. So "#12" passes, and so does a lone "#", while "#12a" and
    // "12" do not.
    if (!text || text[0] != '#')
        return false;
    for (char const* c = text + 1; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

// The kinds are tried in a fixed order and the first that fits decides where the name is taken
// from. An unknown number, or a kind that has no name here, gives an empty string together with
// status 1000, so callers must look at the text and not at the status to learn whether there is a
// name.
long QxSpxStepProcessor::GetName(unsigned int number, QxStdString& name) const
{
    name = "";
    QX_CHECK(QxFOIsOkay(name));
    QxStepBase const* instance = Lookup(number);
    if (!instance)
        return QxFOIsOkay(name);
    if (QxStep_representation_item const* item = instance->Get_representation_item()) {
        name = item->name;
    } else if (QxStep_representation const* rep = instance->Get_representation()) {
        name = rep->name;
    } else if (instance->IsType(QxStepType_complex)) {
        // A complex instance is a bundle of pieces, and more than one may be a representation
        // item. The loop has no break, so with several such pieces the last one decides the name,
        // even if its name is empty.
        QxStdVector<QxStepBase*> const& pieces = static_cast<QxStepMulti const*>(instance)->GetPieces();
        for (std::uint32_t i = 0; i < pieces.size(); ++i)
            if (pieces[i] && pieces[i]->IsType(QxStepType_representation_item) &&
                pieces[i]->Get_representation_item())
                name = pieces[i]->Get_representation_item()->name;
    } else if (instance->GetType() == QxStepType_compact_point || instance->GetType() == QxStepType_compact_direction) {
        // The two compact kinds are separate classes over the shared base QxStep3Doubles, so the
        // pointer is cast down to the class that matches GetType and then up to the base.
        // static_cast checks nothing at run time; a branch paired with the wrong type would read
        // foreign memory.
        char const* text = static_cast<QxStep3Doubles const*>(
                               instance->GetType() == QxStepType_compact_point
                                   ? static_cast<QxStep3Doubles const*>(
                                         static_cast<QxStepBaseEfficientCartesianPoint const*>(instance))
                                   : static_cast<QxStep3Doubles const*>(
                                         static_cast<QxStepBaseEfficientDirection const*>(instance)))
                               ->GetName();
        if (text)
            name = text;
    } else if (QxStep_product_definition const* pd = instance->Get_product_definition()) {
        // A product definition takes its name from the product, two references away: definition to
        // formation, formation to product. A number that leads nowhere leaves the name empty and
        // still succeeds, but an instance of the wrong kind at either step trips the assert.
        QxStepBase const* formation = Lookup(pd->formation.number);
        if (!formation)
            return QxFOIsOkay(name);
        QxStep_product_definition_formation const* f = formation->Get_product_definition_formation();
        QX_CHECK_ASSERT(f);
        QxStepBase const* product = Lookup(f->of_product.number);
        if (!product)
            return QxFOIsOkay(name);
        QxStep_product const* p = product->Get_product();
        QX_CHECK_ASSERT(p);
        name = p->name;
    }
    // The string assignments above return no status of their own. The string is asked once here,
    // and whatever went wrong with it is reported as 1002.
    if (QxFOIsOkay(name) != 1000)
        return QX_FAIL(1002);
    return 1000;
}

// A null attribute with status 1000 means that there is no name worth keeping. Otherwise the
// caller owns the new property and has to attach or delete it.
long QxSpxStepProcessor::GetNameAttribute(unsigned int number, QxSpxNameProperty*& attribute) const
{
    attribute = nullptr;
    QxStdString name;
    QX_CHECK(GetName(number, name));
    char const* text = name.c_str();
    // These texts count as no name: empty, a single blank, "NONE", and '#' followed by digits. The
    // comparisons are exact, so "None" or two blanks would still become a name property.
    if (text[0] == '\0' || std::strcmp(text, " ") == 0 || std::strcmp(text, "NONE") == 0 || NameIsHashDigits(text))
        return 1000;
    QxSpxNameProperty* made = new QxSpxNameProperty();
    if (!made)
        return QX_FAIL(1002);
    // The property is not handed out until its name is set, so a failure can delete it here while
    // the caller still sees null.
    long const status = made->SetName(name);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    attribute = made;
    return 1000;
}

// The result is one chain: the name property first, if there is one, then copies of the attributes
// recorded for the number. Either part may be missing; with neither, chain stays null and the
// status is still 1000. The caller owns the chain.
long QxSpxStepProcessor::GetAttributes(unsigned int number, QxSpxAttribute*& chain) const
{
    chain = nullptr;
    QxSpxNameProperty* name = nullptr;
    QX_CHECK(GetNameAttribute(number, name));
    chain = name;
    QxSpxAttribute const* recorded = GetItemAttributes(number);
    if (recorded) {
        QxSpxAttribute* copy = nullptr;
        // The recorded chain stays where it is and a copy is joined on, so several objects can be
        // made from the same number, each with attributes of its own. If copying fails, the name
        // made above is deleted and the caller is left with null.
        long const status = recorded->MakeCopyChain(copy);
        if (status != 1000) {
            delete chain;
            chain = nullptr;
            return QX_FAIL(status);
        }
        if (chain)
            chain->AddAttribute(copy);
        else
            chain = copy;
    }
    return 1000;
}

// The object takes over the chain, which is why nothing is deleted after AddAttribute. With no
// attributes the object is not touched at all.
long QxSpxStepProcessor::AddAttributesToObject(unsigned int number, QxSpxObject* object) const
{
    QxSpxAttribute* chain = nullptr;
    QX_CHECK(GetAttributes(number, chain));
    if (chain)
        object->AddAttribute(chain);
    return 1000;
}

// ---------------------------------------------------------------------------
// Styles, colours, layers
// ---------------------------------------------------------------------------

long QxSpxStepProcessor::MakeColor(unsigned int number, QxSpxColor*& color)
{
    // There are three outcomes: a colour with 1000, an error, or null with 1000 for an instance
    // that is neither an RGB nor a pre-defined colour. MakeAndAttachColor has a separate null test
    // for that last case.
    color = nullptr;
    QxStepBase const* instance = Lookup(number);
    if (!instance)
        return QX_FAIL(1001);
    if (QxStep_colour_rgb const* rgb = instance->Get_colour_rgb()) {
        double c[3] = {rgb->red, rgb->green, rgb->blue};
        bool clamped = false;
        for (int i = 0; i < 3; ++i) {
            // This has to come before the range test. A NaN compares false with both bounds, so it
            // would pass the clamp unchanged and end up in the colour.
            if (!std::isfinite(c[i]))
                return QX_FAIL(1001);
            if (c[i] < 0.0 || c[i] > 1.0) {
                c[i] = c[i] < 0.0 ? 0.0 : 1.0;
                clamped = true;
            }
        }
        if (clamped)
            QX_CHECK(Warn(QX_MESSAGE_WARNING, "Colour fraction out of range in entity #%d; clamped", number));
        // Fractions from 0 to 1 become percentages, the same scale as the table of named colours
        // below. For example 1.2, 0.5, -0.1 is clamped to 1, 0.5, 0 with a single warning, and
        // gives 100, 50, 0.
        color = new QxSpxColor(100.0 * c[0], 100.0 * c[1], 100.0 * c[2]);
        if (!color)
            return QX_FAIL(1002);
        return 1000;
    }
    if (QxStepIsA(instance, QxStepType_pre_defined_colour)) {
        QxStep_pre_defined_item const* item = instance->Get_pre_defined_item();
        QX_CHECK_ASSERT(item);
        static struct {
            char const* name;
            double r, g, b;
        } const table[] = {{"black", 0, 0, 0},       {"red", 100, 0, 0},     {"green", 0, 100, 0},
                           {"blue", 0, 0, 100},      {"yellow", 100, 100, 0}, {"magenta", 100, 0, 100},
                           {"cyan", 0, 100, 100},    {"white", 100, 100, 100}};
        // Names must match exactly, including case: "red" gives 100, 0, 0, while "Red" matches no
        // row and falls through to the error after the loop.
        for (unsigned int i = 0; i < sizeof table / sizeof table[0]; ++i)
            if (std::strcmp(item->name.c_str(), table[i].name) == 0) {
                color = new QxSpxColor(table[i].r, table[i].g, table[i].b);
                if (!color)
                    return QX_FAIL(1002);
                return 1000;
            }
        return QX_FAIL(1001);
    }
    return 1000;
}

long QxSpxStepProcessor::MakeAndAttachColor(unsigned int number, QxSpxAttribute*& chain)
{
    QxSpxColor* color = nullptr;
    // A colour that cannot be made costs a warning and nothing more, so the rest of the style is
    // still read. The one error that can leave from here is a failure to send the warning.
    if (MakeColor(number, color) != 1000) {
        QX_CHECK(Warn(QX_MESSAGE_WARNING, "Unable to process color entity #%d", number));
        return 1000;
    }
    if (!color)
        return 1000;
    // The first colour becomes the head of the chain and later ones are added behind it, so the
    // caller's pointer is set once and then stays valid as the head.
    if (chain)
        chain->AddAttribute(color);
    else
        chain = color;
    return 1000;
}

long QxSpxStepProcessor::ProcessStyle(unsigned int number, QxSpxAttribute*& chain)
{
    // The depth starts again at 0 for each style of a styled item, so a long list of styles does
    // not use up the limit; nesting alone does.
    QX_CHECK(ProcessStyleChain(number, chain, 0));
    return 1000;
}

// Walks down through the container styles until it meets a curve style or a fill area colour,
// whose colour is added to chain. A usual path is style assignment, surface style usage, side
// style, fill area, fill area style, then colour. Kinds not named here add nothing and return
// 1000.
long QxSpxStepProcessor::ProcessStyleChain(unsigned int number, QxSpxAttribute*& chain, unsigned int depth)
{
    QxStepBase const* instance = Lookup(number);
    if (!instance) {
        QX_CHECK(Warn(QX_MESSAGE_WARNING, "Unable to process style entity #%d", number));
        return 1000;
    }
    // Styles may name each other in a cycle.
    if (depth >= MaxChainDepth) {
        // Unlike a missing entity, which gets a warning and is passed over, this is also returned
        // as an error. It climbs through each level of the recursion to ProcesssStyledItem, which
        // then drops the colours gathered so far for that item.
        QX_CHECK(Warn(QX_MESSAGE_WARNING, "Style chain too deep at entity #%d; skipped", number));
        return QX_FAIL(2325);
    }
    unsigned int const next = depth + 1;
    if (QxStep_presentation_style_assignment const* psa = instance->Get_presentation_style_assignment()) {
        for (std::uint32_t i = 0; i < psa->styles.size(); ++i)
            QX_CHECK(ProcessStyleChain(psa->styles[i].number, chain, next));
    } else if (QxStep_surface_style_usage const* usage = instance->Get_surface_style_usage()) {
        if (usage->side.code != 2)
            QX_CHECK(ProcessStyleChain(usage->style.number, chain, next));
    } else if (QxStep_surface_side_style const* side = instance->Get_surface_side_style()) {
        for (std::uint32_t i = 0; i < side->styles.size(); ++i)
            QX_CHECK(ProcessStyleChain(side->styles[i].number, chain, next));
    } else if (QxStep_curve_style const* cs = instance->Get_curve_style()) {
        QX_CHECK(MakeAndAttachColor(cs->curve_colour.number, chain));
    } else if (QxStep_surface_style_fill_area const* fill = instance->Get_surface_style_fill_area()) {
        QX_CHECK(ProcessStyleChain(fill->fill_area.number, chain, next));
    } else if (QxStep_fill_area_style const* fas = instance->Get_fill_area_style()) {
        for (std::uint32_t i = 0; i < fas->fill_styles.size(); ++i)
            QX_CHECK(ProcessStyleChain(fas->fill_styles[i].number, chain, next));
    } else if (QxStep_fill_area_style_colour const* colour = instance->Get_fill_area_style_colour()) {
        QX_CHECK(MakeAndAttachColor(colour->fill_colour.number, chain));
    }
    return 1000;
}

namespace {

// The chain must not be null, and it belongs to this function from the call on: it goes into the
// map, or it is deleted when the map cannot grow. Callers must not delete it themselves after a
// failure.
long my_Record(QxStdMap<unsigned int, QxSpxAttribute*>& map, unsigned int key, QxSpxAttribute* chain)
{
    QxStdMap<unsigned int, QxSpxAttribute*>::Entry* e = map.find(key);
    if (e != map.end()) {
        // Several styled items or layers may point at the same item. Their attributes are joined
        // under one key instead of replacing each other, which would lose the earlier chain.
        e->second->AddAttribute(chain);
        return 1000;
    }
    map[key] = chain;
    if (QxFOIsOkay(map) != 1000) {
        delete chain;
        return QX_FAIL(1002);
    }
    return 1000;
}

} // namespace

long QxSpxStepProcessor::ProcesssStyledItem(unsigned int, QxStepBase const* instance)
{
    QxStep_styled_item const* styled = instance ? instance->Get_styled_item() : nullptr;
    QX_CHECK_ASSERT(styled);
    QxSpxAttribute* chain = nullptr;
    for (std::uint32_t i = 0; i < styled->styles.size(); ++i) {
        // Every style of the item adds to the same chain. The chain still belongs to this function
        // until my_Record is called, so an error on the second style, say, must delete what the
        // first one produced.
        long const status = ProcessStyle(styled->styles[i].number, chain);
        if (status != 1000) {
            delete chain;
            return QX_FAIL(status);
        }
    }
    // Without this return a null chain could enter itemAttributes, and my_Record calls through the
    // stored pointer when the same key comes up again.
    if (!chain)
        return 1000;
    // The key is the number of the item that wears the style, not that of the styled item, so the
    // colours are found when that item itself is converted.
    QX_CHECK(my_Record(itemAttributes, styled->item.number, chain));
    return 1000;
}

long QxSpxStepProcessor::ProcesssPresentationLayerAssignment(unsigned int number, QxStepBase const* instance)
{
    QxStep_presentation_layer_assignment const* layer = instance ? instance->Get_presentation_layer_assignment() : nullptr;
    QX_CHECK_ASSERT(layer);
    // The leading decimal number of the name; none, 0 or one out of range
    // gives the assignment's own number.
    unsigned int level = number;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE left by
    // some other call would make a good number look out of range.
    errno = 0;
    char* end = nullptr;
    long const value = std::strtol(layer->name.c_str(), &end, 10);
    // The name "12 walls" gives level 12. "Walls 12" has no leading number and leaves end at the
    // start of the text, so the assignment's own entity number is kept; "0" and "-4" end the same
    // way. The cast comes after the comparison with UINT_MAX because long may be wider than
    // unsigned int.
    if (end != layer->name.c_str() && errno != ERANGE && value > 0 && static_cast<unsigned long>(value) <= UINT_MAX)
        level = static_cast<unsigned int>(value);
    QxStdAutoPtr<QxSpxLevel> made(new QxSpxLevel());
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->SetLevel(level));
    for (std::uint32_t i = 0; i < layer->assigned_items.size(); ++i) {
        unsigned int key = layer->assigned_items[i].number;
        QxStepBase const* item = Lookup(key);
        // A layer may list the styled item in place of the geometry. The key is moved on to the
        // geometry, so that the level lands in the same chain as the colours recorded by
        // ProcesssStyledItem.
        if (item && item->Get_styled_item())
            key = item->Get_styled_item()->item.number;
        QxStdMap<unsigned int, QxSpxAttribute*>::Entry* e = itemAttributes.find(key);
        if (e != itemAttributes.end()) {
            // An item keeps one level attribute that can hold several levels. If it is assigned to
            // layers "1" and "5", the second assignment adds 5 to the attribute made by the first.
            // The const_cast is sound because the chain in the map is itself not const.
            QxSpxLevel const* existing = FindAttribute<QxSpxLevel>(e->second);
            if (existing) {
                QX_CHECK(const_cast<QxSpxLevel*>(existing)->AddLevel(level));
                continue;
            }
        }
        // The object in made serves as a pattern. Each item without a level gets its own copy,
        // since a chain owns its attributes and one object cannot sit in two chains.
        QxSpxAttribute* copy = nullptr;
        QX_CHECK(made->MakeCopySingle(copy));
        QX_CHECK(my_Record(itemAttributes, key, copy));
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Counts
// ---------------------------------------------------------------------------

namespace {

// Marks an instance as being counted for the length of a scope.
class QxStepVisit {
public:
    // Writing to the map may need memory, and a constructor has no status to return. That is why
    // the users of this class check the map with QxFOIsOkay right after making the mark.
    QxStepVisit(QxStdMap<unsigned int, bool>& map, unsigned int number) : p_map(map), p_number(number)
    {
        p_map[number] = true;
    }
    ~QxStepVisit()
    {
        // The entry is set to false and not removed. my_Visiting then lets the instance through
        // again, so the mark bars it while its own count is still running and not afterwards.
        p_map[p_number] = false;
        (void)QxFOIsOkay(p_map);
    }
    QxStepVisit(QxStepVisit const&) = delete;
    QxStepVisit& operator=(QxStepVisit const&) = delete;

private:
    QxStdMap<unsigned int, bool>& p_map;
    unsigned int p_number;
};

// One B-rep and the faces of its shells.
long my_CountSolid(QxSpxStepProcessor const& processor, QxStepBase const* instance, unsigned int counts[6])
{
    // The counts are changed after both calls have succeeded, so a B-rep that cannot be read adds
    // neither a solid nor faces. A plain box adds 1 to counts[4] and 6 to counts[5].
    QxStep_manifold_solid_brep const* solid = nullptr;
    QxStep_brep_with_voids const* voids = nullptr;
    QX_CHECK(GetStepBrepComponents(instance, solid, voids));
    QxStdVector<unsigned int> faces;
    QX_CHECK(processor.GetBrepFaces(solid, voids, faces));
    ++counts[4];
    counts[5] += faces.size();
    return 1000;
}

bool my_Visiting(QxStdMap<unsigned int, bool> const& map, unsigned int number)
{
    QxStdMap<unsigned int, bool>::Entry const* e = map.find(number);
    return e != map.end() && e->second;
}

} // namespace

// Adds to counts without clearing them. The slots are: 0 points, 1 curves, 2 surfaces, 3 curve
// bounded surfaces, 4 solids and shell based surface models, 5 the faces of those in slot 4.
long QxSpxStepProcessor::Count(unsigned int number, QxStdMap<unsigned int, bool>& visiting,
                               unsigned int counts[6]) const
{
    QxStepBase const* instance = Lookup(number);
    if (!instance || my_Visiting(visiting, number))
        return 1000;
    // Nesting is bounded like the dispatch: a deep chain counts nothing more.
    if (visiting.size() > MaxProcessDepth)
        return 1000;
    QxStepVisit mark(visiting, number);
    QX_CHECK(QxFOIsOkay(visiting));
    // Counts are of what the file holds: a curve that fails to convert later
    // is still counted.
    if (QxStepIsA(instance, QxStepType_point) || instance->GetType() == QxStepType_compact_point) {
        ++counts[0];
    } else if (QxStepIsA(instance, QxStepType_curve)) {
        ++counts[1];
    } else if (QxStepIsA(instance, QxStepType_curve_bounded_surface)) {
        // A curve bounded surface is itself a kind of surface in STEP, so this test must stay
        // ahead of the general one or slot 3 would remain empty.
        ++counts[3];
    } else if (QxStepIsA(instance, QxStepType_surface)) {
        ++counts[2];
    } else if (QxStepIsA(instance, QxStepType_manifold_solid_brep)) {
        QX_CHECK(my_CountSolid(*this, instance, counts));
    } else if (QxStepIsA(instance, QxStepType_shell_based_surface_model)) {
        QxStdVector<unsigned int> faces;
        QX_CHECK(GetShellBasedSurfaceModelFaces(instance, faces));
        ++counts[4];
        counts[5] += faces.size();
    } else if (QxStep_geometric_set const* set = instance->Get_geometric_set()) {
        for (std::uint32_t i = 0; i < set->elements.size(); ++i)
            QX_CHECK(Count(set->elements[i].number, visiting, counts));
    } else if (QxStep_mapped_item const* item = instance->Get_mapped_item()) {
        // A mapped item stands for a placed copy of another representation, and the contents of
        // that representation are counted for each copy. Two mapped items of one representation
        // with a single solid give 2 in counts[4]. A source that is no representation map is an
        // error.
        QxStepBase const* source = Lookup(item->mapping_source.number);
        QxStep_representation_map const* map = source ? source->Get_representation_map() : nullptr;
        if (!map)
            return QX_FAIL(1001);
        QX_CHECK(CountShapeRepresentation(map->mapped_representation.number, visiting, counts));
    } else if (instance->IsType(QxStepType_complex)) {
        // Complex instances that matched none of the tests above are judged by the kinds among
        // their pieces, in the order solid, curve, surface. The first match wins, so one instance
        // is not counted under two headings.
        if (IsClassInfoPresent(instance, QxStepType_manifold_solid_brep)) {
            QX_CHECK(my_CountSolid(*this, instance, counts));
        } else if (IsClassInfoPresent(instance, QxStepType_curve)) {
            ++counts[1];
        } else if (IsClassInfoPresent(instance, QxStepType_surface)) {
            ++counts[2];
        }
    }
    // Other solid models are not converted: they are not counted either.
    return 1000;
}

long QxSpxStepProcessor::CountShapeRepresentation(unsigned int number, QxStdMap<unsigned int, bool>& visiting,
                                                  unsigned int counts[6]) const
{
    // Asking whether number shares a group with itself is a way to ask whether the groups know it
    // at all. A number they do not know counts nothing and is no error, which keeps GetShapeGroup
    // and the assert below from being reached with it.
    if (!shapeGroups.AreShapesInSameGroup(number, number) || my_Visiting(visiting, number))
        return 1000;
    QxStepVisit mark(visiting, number);
    QX_CHECK(QxFOIsOkay(visiting));
    QxStdVector<unsigned int> members;
    QX_CHECK(shapeGroups.GetShapeGroup(number, members));
    QX_CHECK_ASSERT(!(members.size() == 0));
    for (std::uint32_t m = 0; m < members.size(); ++m) {
        QxStepBase const* member = Lookup(members[m]);
        if (!member)
            continue;
        QxStep_representation const* rep = member->Get_representation();
        QX_CHECK_ASSERT(rep && QxStepIsA(member, QxStepType_shape_representation));
        // The status of each item is dropped on purpose: a mapped item with a broken source, for
        // instance, should not hide the remaining items of the group from the count.
        for (std::uint32_t k = 0; k < rep->items.size(); ++k)
            (void)Count(rep->items[k].number, visiting, counts);
    }
    return 1000;
}

long QxSpxStepProcessor::CountProduct(unsigned int number, QxStepBase const*, QxStdMap<unsigned int, bool>& visiting,
                                      unsigned int counts[6]) const
{
    if (my_Visiting(visiting, number))
        return 1000;
    QxStepVisit mark(visiting, number);
    QX_CHECK(QxFOIsOkay(visiting));
    QxStdMap<unsigned int, unsigned int>::Entry const* own = productShapes.find(number);
    if (own != productShapes.end())
        (void)CountShapeRepresentation(own->second, visiting, counts);
    // The full list of usages is searched for each product, and those naming it as the parent lead
    // to its children. A usage without an entry in usageRepresentationRelations is passed over.
    // The same child is counted once per usage, so a bolt with one solid that is used four times
    // adds 4 to counts[4].
    for (std::uint32_t u = 0; u < componentUsages.size(); ++u) {
        QxStepBase const* usageInstance = Lookup(componentUsages[u]);
        QX_CHECK_ASSERT(usageInstance);
        QxStep_product_definition_relationship const* usage = usageInstance->Get_product_definition_relationship();
        QX_CHECK_ASSERT(usage);
        if (usage->relating_product_definition.number != number ||
            usageRepresentationRelations.find(componentUsages[u]) == usageRepresentationRelations.end())
            continue;
        QxStepBase const* child = Lookup(usage->related_product_definition.number);
        if (child)
            (void)CountProduct(usage->related_product_definition.number, child, visiting, counts);
    }
    return 1000;
}

// Tries three sources in turn: top products, then loose representation groups, then single
// entities. A later source is used when the earlier ones found nothing to start from; adding them
// together would count the same geometry more than once.
long QxSpxStepProcessor::CountAll(unsigned int counts[6]) const
{
    for (int i = 0; i < 6; ++i)
        counts[i] = 0;
    QxStdMap<unsigned int, bool> visiting;
    bool found = false;
    for (QxStepDataIndex::Entry const* e = stepFile.Begin(); e != stepFile.End(); ++e) {
        // Definitions that are components of others are not starting points, because CountProduct
        // reaches them through their parents. Note that found records that there was a top
        // product, even if its counts came out as zero.
        if (!QxStepIsA(e->second, QxStepType_product_definition) ||
            componentDefinitions.find(e->first) != componentDefinitions.end())
            continue;
        QX_CHECK(CountProduct(e->first, e->second, visiting, counts));
        found = true;
    }
    if (found)
        return 1000;
    QxStdVector<unsigned int> loose;
    QX_CHECK(shapeGroups.GetUnusedRepresentationGroups(loose));
    for (std::uint32_t i = 0; i < loose.size(); ++i) {
        if (propertyRepresentations.find(loose[i]) != propertyRepresentations.end())
            continue;
        if (CountShapeRepresentation(loose[i], visiting, counts) == 1000)
            found = true;
    }
    if (found)
        return 1000;
    for (QxStepDataIndex::Entry const* e = stepFile.Begin(); e != stepFile.End(); ++e) {
        QxStepBase const* instance = e->second;
        if (QxStepIsA(instance, QxStepType_manifold_solid_brep) || QxStepIsA(instance, QxStepType_geometric_set) ||
            (instance && instance->IsType(QxStepType_complex) &&
             IsClassInfoPresent(instance, QxStepType_manifold_solid_brep))) {
            (void)Count(e->first, visiting, counts);
        } else if (QxStep_shell_based_surface_model const* model =
                       instance ? instance->Get_shell_based_surface_model() : nullptr) {
            for (std::uint32_t k = 0; k < model->sbsm_boundary.size(); ++k)
                (void)Count(model->sbsm_boundary[k].number, visiting, counts);
        }
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Header
// ---------------------------------------------------------------------------

long QxSpxStepProcessor::FillInHeader(QxHeaderInfo& header)
{
    // With no context the reader works with these defaults, but they are not written to the header
    // here, so the header does not claim a tolerance that the file never gave.
    if (mainContext == 0) {
        tolerance = 1e-5;
        angleFactor = 1.0;
    } else if (stepFile.GetContext(mainContext, tolerance, lengthUnit, lengthFactor, angleFactor) == 1000) {
        QX_CHECK(header.SetGlobalTolerance(tolerance));
        if (lengthUnit != QX_NO_UNITS)
            QX_CHECK(header.SetGlobalUnits(lengthUnit, lengthFactor));
    }
    // TrimCurve multiplies file angles by this factor to get degrees, and ProcessCircleOrEllipse
    // divides 360 by it. Zero, a negative value, NaN or infinity is therefore replaced by 1; the
    // negated comparison is what catches NaN.
    if (!(angleFactor > 0.0) || !std::isfinite(angleFactor))
        angleFactor = 1.0;
    // This has to follow the reading of the context, since it starts from the unit, factor and
    // tolerance set there and may replace all three.
    QX_CHECK(CheckForAlibreDisplayUnits(header));
    QxStepBase const* fileName = stepFile.GetHeader().GetName();
    QxStep_file_name const* name = fileName ? fileName->Get_file_name() : nullptr;
    if (name) {
        // Empty entries are skipped so that they do not overwrite what the header already holds.
        // Of the author and organization lists the first entry alone is used.
        if (name->originating_system.length() != 0)
            QX_CHECK(header.SetSoftwareName(name->originating_system));
        if (name->preprocessor_version.length() != 0)
            QX_CHECK(header.SetPreprocessorName(name->preprocessor_version));
        if (!(name->author.size() == 0) && name->author[0].length() != 0)
            QX_CHECK(header.SetAuthor(name->author[0]));
        if (!(name->organization.size() == 0) && name->organization[0].length() != 0)
            QX_CHECK(header.SetOrganization(name->organization[0]));
    }
    return 1000;
}

long QxSpxStepProcessor::CheckForAlibreDisplayUnits(QxHeaderInfo& header)
{
    // Follows each design workspace to its settings and on to the integer pairs listed there. A
    // link that is missing or of another kind is passed over without a message, so a file without
    // such workspaces leaves the units alone.
    for (QxStepDataIndex::Entry const* e = stepFile.Begin(); e != stepFile.End(); ++e) {
        QxStep_designworkspace const* workspace = e->second ? e->second->Get_designworkspace() : nullptr;
        if (!workspace)
            continue;
        QxStepBase const* settings = Lookup(workspace->settings.number);
        QxStep_profile const* profile = settings ? settings->Get_profile() : nullptr;
        if (!profile)
            continue;
        for (std::uint32_t i = 0; i < profile->entries.size(); ++i) {
            QxStepBase const* entry = Lookup(profile->entries[i].number);
            QxStep_integervaluepair const* pair = entry ? entry->Get_integervaluepair() : nullptr;
            if (!pair || std::strcmp(pair->key.c_str(), "Distance Units") != 0)
                continue;
            // Starting from the present unit and factor means that a value not listed in the
            // switch changes nothing.
            QxUnits unit = lengthUnit;
            double factor = lengthFactor;
            switch (pair->value) {
            case 0: unit = QX_MILLIMETERS; factor = 1.0; break;
            case 1: unit = QX_CENTIMETERS; factor = 1.0; break;
            case 2: unit = QX_METERS; factor = 1.0; break;
            case 3: unit = QX_INCHES; factor = 1.0; break;
            case 4:
            case 5: unit = QX_FEET; factor = 1.0; break;
            default: break;
            }
            // The tolerance must be converted before lengthUnit and lengthFactor are overwritten
            // below, as the formula needs both the old and the new unit. If either is unknown
            // there is nothing to convert between, and the number is kept.
            if (lengthUnit != QX_NO_UNITS && unit != QX_NO_UNITS) {
                tolerance = tolerance * ConversionFactor(unit, lengthUnit) * lengthFactor / factor;
                QX_CHECK(header.SetGlobalTolerance(tolerance));
            }
            lengthUnit = unit;
            lengthFactor = factor;
            if (unit != QX_NO_UNITS)
                QX_CHECK(header.SetGlobalUnits(unit, factor));
        }
    }
    return 1000;
}

long QxStepReadHeaderInfo(QxStdString const& fileName, QxHeaderInfo& header)
{
    QX_CHECK(QxFOIsOkay(fileName));
    try {
        QxStepFile file;
        QxNullLogger logger;
        {
            // The inner block ends the life of the input as soon as the file has been read; the
            // processor below works from the instances held in file.
            QxStepInput input;
            QX_CHECK(input.SetFile(fileName));
            QX_CHECK(file.Read(input, logger, nullptr));
        }
        QxSpxStack workspace;
        QxSpxStepProcessor processor(file, workspace(), logger, nullptr);
        QX_CHECK(processor.PrepForRead());
        QX_CHECK(processor.FillInHeader(header));
        return 1000;
    } catch (std::bad_alloc const&) {
        // Running out of memory by exception is turned into the same 1002 that the explicit checks
        // return, so callers have one status to handle.
        return QX_FAIL(1002);
    }
}
