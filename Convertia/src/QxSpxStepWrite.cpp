// The STEP writer's frame (lifecycle, header, numbering, names, loose
// geometry), the AP203 management data, the units and geometric context, and
// the colours.

#include "QxSpxStepWrite.h"
#include "QxSpxCollection.h"
#include "QxSpxObject.h"
#include "QxSpxStepWriteInternal.h"

#include <cstdio>
#include <cstring>

// The largest number an instance may take; beyond it the step of 10 would wrap.
static std::uint32_t const s_LastInstanceNumber = 4294967290u;

// ===========================================================================
// Frame
// ===========================================================================

QxSpxStepCreator::QxSpxStepCreator(QxStepFile& file, double tolerance)
    : QxSpxExporterInterface(tolerance), stepFile(file), lengthUnit(static_cast<QxUnits>(8)),
      writeAnalyticSurfaces(true), offsetSurfaceWriting(true), advancedFaces(false), nextInstanceNumber(10),
      faceColours(nullptr), clockFunction(&std::time)
{
}

QxSpxStepCreator::~QxSpxStepCreator() {}

// Sets the starting values of the strings that Postlude copies into the header. A setter called
// before Prelude is overwritten by it, so a caller who wants another author, organization or
// software name calls the setter after Prelude and before Postlude. The one name given here serves
// as both the product name and the file name.
long QxSpxStepCreator::Prelude(QxStdString const& name)
{
    return QxStepGuarded([&]() -> long {
        QX_CHECK(QxFOIsOkay(name));
        QX_CHECK(SetProductName(name));
        QX_CHECK(SetFileName(name));
        QX_CHECK(SetAuthor("Unknown"));
        QX_CHECK(SetOrganization("Unknown"));
        QX_CHECK(SetSoftwareName("Quorvex Translators"));
        QX_CHECK(SetPreprocessorName("Quorvex STEP v1.4.0"));
        return 1000;
    });
}

// The value's own state is checked before the copy and the target's after it, so both a bad source
// and a failed assignment come back as a status. The one-line setters below all go through here.
long QxSpxStepCreator::SetString(QxStdString& target, QxStdString const& value)
{
    QX_CHECK(QxFOIsOkay(value));
    target = value;
    QX_CHECK(QxFOIsOkay(target));
    return 1000;
}

long QxSpxStepCreator::SetString(QxStdString& target, char const* value)
{
    target = value;
    QX_CHECK(QxFOIsOkay(target));
    return 1000;
}

// Each of these setters replaces the former value. The header strings are read only in Postlude,
// so until then the last call counts.
long QxSpxStepCreator::SetProductName(QxStdString const& name) { return SetString(productName, name); }
long QxSpxStepCreator::SetFileName(QxStdString const& name) { return SetString(fileName, name); }
long QxSpxStepCreator::SetAuthor(QxStdString const& name) { return SetString(author, name); }
long QxSpxStepCreator::SetOrganization(QxStdString const& name) { return SetString(organization, name); }
long QxSpxStepCreator::SetSoftwareName(QxStdString const& name) { return SetString(softwareName, name); }
long QxSpxStepCreator::SetPreprocessorName(QxStdString const& name) { return SetString(preprocessorName, name); }

// Codes 0 to 9 are accepted, which is the same range WriteUnits tests again. The unit is read each
// time a geometry context is written, so it should be set before the first one; a change in
// between gives later contexts another unit without converting any coordinates.
long QxSpxStepCreator::SetUnits(QxUnits units)
{
    // Only the ten length units can be written; keeping the unit keeps every
    // later context writable.
    if (static_cast<int>(units) < 0 || static_cast<int>(units) > 9)
        return QX_FAIL(1001);
    lengthUnit = units;
    return 1000;
}

void QxSpxStepCreator::SetOffsetSurfaceWriting(bool value) { offsetSurfaceWriting = value; }

// Writes no entity for a coordinate system. It reports success for any argument, null included, so
// an export that passes one carries on.
long QxSpxStepCreator::WriteCoordinateSystem(QxSpxCoordinateSystem const*) { return 1000; }

// Gives an instance its number and hands it to the file. Ownership comes with the call: the
// instance is deleted here when no number is left or the file refuses it, so callers pass the
// result of Release() and must not touch the pointer afterwards. A null instance, as from a failed
// allocation, gives 1002.
long QxSpxStepCreator::CheckAndStore(QxStepBase* instance, unsigned int& number)
{
    if (!instance)
        return QX_FAIL(1002);
    std::uint32_t const taken = nextInstanceNumber;
    if (taken > s_LastInstanceNumber) {
        delete instance;
        return QX_FAIL(1001);
    }
    // The delete below relies on Set not keeping an instance it refuses; otherwise the file would
    // hold a dangling pointer.
    long status = stepFile.Set(taken, instance);
    if (status != 1000) {
        delete instance;
        return QX_FAIL(status);
    }
    // The counter and the caller's number change only once the file has the instance, so a refused
    // one leaves no gap. Numbers run 10, 20, 30 and so on; 0 is not among the first ones handed
    // out, which lets callers start their variables at 0 to mean nothing written yet.
    nextInstanceNumber = taken + 10;
    number = taken;
    return 1000;
}

// Walks the whole attribute list without stopping at the first name, so the last one wins: with
// the names "A" and then "B" the item is called "B". A list without a name, or a null list, gives
// the item an empty name.
long QxSpxStepCreator::WriteName(QxSpxAttribute const* first, QxStep_representation_item* item)
{
    QxStdString name;
    for (QxSpxAttribute const* a = first; a; a = a->GetNextAttribute()) {
        // The type number has to be tested before the cast below, because the list mixes
        // attributes of different classes.
        if (a->GetType() != QxSpxNameProperty::TypeNumber)
            continue;
        name = static_cast<QxSpxNameProperty const*>(a)->GetName();
        QX_CHECK(QxFOIsOkay(name));
    }
    item->name = name;
    QX_CHECK(QxFOIsOkay(item->name));
    return 1000;
}

// A null object is allowed and is treated like one without attributes.
long QxSpxStepCreator::WriteName(QxSpxObject const* object, QxStep_representation_item* item)
{
    QX_CHECK(WriteName(object ? object->GetFirstAttribute() : nullptr, item));
    return 1000;
}

// Uses the reentrant localtime_r, which fills the caller's structure instead of a shared static
// one. It returns null when the time cannot be expressed as a calendar date, and this becomes
// status 1001.
long QxSpxStepCreator::LocalTime(long clock, std::tm& parts) const
{
    std::time_t const value = static_cast<std::time_t>(clock);
    if (!localtime_r(&value, &parts))
        return QX_FAIL(1001);
    return 1000;
}

// Closes the export: fills the header and then writes the loose geometry gathered by the exporter
// slots. It has to come after the last geometry call, since items gathered later would belong to
// no representation.
long QxSpxStepCreator::Postlude()
{
    return QxStepGuarded([&]() -> long {
        QxStepHeader& header = stepFile.GetHeader();
        // The blank header comes first because the schema name and the file name record below are
        // set on top of it.
        QX_CHECK(header.SetBlank());
        QX_CHECK(header.SetSchema("CONFIG_CONTROL_DESIGN"));
        QxStep_file_name* name = header.GetFileName();
        if (!name)
            return QX_FAIL(1006);
        name->name = fileName;
        QX_CHECK(QxFOIsOkay(name->name));
        std::tm parts;
        QX_CHECK(LocalTime(static_cast<long>(clockFunction(nullptr)), parts));
        char buffer[80];
        // Local time with no zone suffix, for example 2024-03-05T14:07:09, which is 19 characters.
        // The limit of 79 leaves one byte of the buffer for the terminator below. If strftime
        // returned 0, that terminator would make the stamp an empty string instead of leaving
        // undefined bytes.
        std::size_t const length = std::strftime(buffer, 79, "%Y-%m-%dT%H:%M:%S", &parts);
        buffer[length] = '\0';
        name->time_stamp = buffer;
        QX_CHECK(QxFOIsOkay(name->time_stamp));
        QX_CHECK(QxStepAppend(name->author, author));
        QX_CHECK(QxStepAppend(name->organization, organization));
        name->preprocessor_version = preprocessorName;
        QX_CHECK(QxFOIsOkay(name->preprocessor_version));
        name->originating_system = softwareName;
        QX_CHECK(QxFOIsOkay(name->originating_system));
        QX_CHECK(QxFOIsOkay(name->authorization));
        // Loose points, curves and surfaces only had their numbers collected until now. This step
        // ties them to a representation and a product, which may add many more entities to the
        // data section.
        QX_CHECK(FlushGeometricSets());
        return 1000;
    });
}

// One set of loose items under its own representation, context and product
// structure.
template <class SetWrapper, class SetData, class RepresentationWrapper, class RepresentationData>
static long FlushSet(QxSpxStepCreator& creator, QxStdVector<unsigned int> const& items)
{
    // The chain is built from the inside out, because each entity refers to others by number and a
    // number exists only after storing: first the set with its items, then the representation with
    // its context, then the product structure, and last the link that joins the two. Each call
    // creates its own context and product, so a file with both loose surfaces and loose curves
    // holds two of each.
    QxStepMade<SetWrapper, SetData> set;
    if (!set.Ok())
        return QX_FAIL(1002);
    for (std::uint32_t i = 0; i < items.size(); ++i)
        QX_CHECK(QxStepAppend(set->elements, QxStepPointer(items[i])));
    unsigned int setNumber = 0;
    // Release() gives the set away here, so from now on only its number may be used.
    QX_CHECK(creator.CheckAndStore(set.Release(), setNumber));
    QxStepMade<RepresentationWrapper, RepresentationData> representation;
    if (!representation.Ok())
        return QX_FAIL(1002);
    QX_CHECK(QxStepAppend(representation->items, QxStepPointer(setNumber)));
    unsigned int context = 0;
    QX_CHECK(creator.WriteGeometryContext(context));
    representation->context_of_items = context;
    unsigned int representationNumber = 0;
    QX_CHECK(creator.CheckAndStore(representation.Release(), representationNumber));
    unsigned int shape = 0;
    QX_CHECK(creator.WriteProductDefinitionShape(shape));
    unsigned int link = 0;
    QX_CHECK(creator.WriteShapeDefinitionRepresentation(shape, representationNumber, link));
    return 1000;
}

// Writes at most two structures. The surface set also carries loose points, because the point
// slots put their numbers there, while the curve set holds curves only. An empty list writes
// nothing, so a file without loose geometry gets no extra product. The lists are not emptied, so a
// second call would write both structures again.
long QxSpxStepCreator::FlushGeometricSets()
{
    // The doubled parentheses keep the commas between the template arguments from splitting the
    // macro argument.
    if (surfaceSetItems.size() > 0)
        QX_CHECK((FlushSet<QxStepBase_geometric_set, QxStep_geometric_set,
                           QxStepBase_geometrically_bounded_surface_shape_representation,
                           QxStep_geometrically_bounded_surface_shape_representation>(*this, surfaceSetItems)));
    if (curveSetItems.size() > 0)
        QX_CHECK((FlushSet<QxStepBase_geometric_curve_set, QxStep_geometric_curve_set,
                           QxStepBase_geometrically_bounded_wireframe_shape_representation,
                           QxStep_geometrically_bounded_wireframe_shape_representation>(*this, curveSetItems)));
    return 1000;
}

// ===========================================================================
// Management data
// ===========================================================================

long QxSpxStepCreator::WriteProductDefinitionShape(unsigned int& number)
{
    // Entry to the management data: this one call writes the whole tree of contexts, product,
    // formation, definition and their approvals, and returns the shape that stands for the
    // product's geometry. Each call builds a new tree, so it should be called once for each
    // separate product.
    unsigned int definition = 0;
    QX_CHECK(WriteProductDefinition(definition));
    QX_MAKE(shape, product_definition_shape);
    shape->definition = definition;
    QX_STORE(shape, number);
    return 1000;
}

// Joins the two halves of the file, the product side given by a definition shape and the geometry
// side given by a representation. Both must already be stored, since only their numbers are
// passed.
long QxSpxStepCreator::WriteShapeDefinitionRepresentation(unsigned int definition, unsigned int representation,
                                                          unsigned int& number)
{
    QX_MAKE(link, shape_definition_representation);
    link->definition = definition;
    link->used_representation = representation;
    QX_STORE(link, number);
    return 1000;
}

long QxSpxStepCreator::WriteProductDefinition(unsigned int& number)
{
    // One application context is written first and its number handed down both branches, so the
    // product's mechanical context and the definition's design context refer to the same one.
    unsigned int application = 0;
    QX_CHECK(WriteApplicationContext(application));
    QX_MAKE(definition, product_definition);
    unsigned int formation = 0;
    QX_CHECK(WriteProductDefinitionFormation(application, formation));
    definition->formation = formation;
    unsigned int design = 0;
    QX_CHECK(WriteDesignContext(application, design));
    definition->frame_of_reference = design;
    unsigned int made = 0;
    // The definition can be stored only when its formation and design context have numbers, and
    // the assignments below only after the definition has one, since they point back at it.
    QX_STORE(definition, made);
    unsigned int assignment = 0;
    QX_CHECK(WriteCCDesignApproval(made, assignment));
    QX_CHECK(WriteCCDesignDate("creation_date", made, assignment));
    QX_CHECK(WriteCCDesignPersonAndOrganization("creator", made, assignment));
    // The number goes out only after all assignments have succeeded; on a failure the caller's
    // variable keeps its old value. The assignments' own numbers are needed by nobody and simply
    // overwrite one another.
    number = made;
    return 1000;
}

// Writes the product first, then the formation that refers to it, and then the assignments that
// refer to the formation. The two person assignments and the security classification name this
// formation as their item, not the product or the definition.
long QxSpxStepCreator::WriteProductDefinitionFormation(unsigned int context, unsigned int& number)
{
    QX_MAKE(formation, product_definition_formation_with_specified_source);
    unsigned int product = 0;
    QX_CHECK(WriteProduct(context, product));
    formation->of_product = product;
    formation->make_or_buy.code = 2; // not_known
    unsigned int made = 0;
    QX_STORE(formation, made);
    unsigned int assignment = 0;
    QX_CHECK(WriteCCDesignApproval(made, assignment));
    QX_CHECK(WriteCCDesignPersonAndOrganization("creator", made, assignment));
    QX_CHECK(WriteCCDesignPersonAndOrganization("part_supplier", made, assignment));
    QX_CHECK(WriteCCDesignSecurityClassification("unclassified", made, assignment));
    number = made;
    return 1000;
}

// Called on the way to the formation, with the application context made by WriteProductDefinition.
// The mechanical context must be stored before the product, which lists it; the owner and the
// category come after, because they list the product.
long QxSpxStepCreator::WriteProduct(unsigned int context, unsigned int& number)
{
    QX_MAKE(product, product);
    unsigned int mechanical = 0;
    QX_CHECK(WriteMechanicalContext(context, mechanical));
    QX_CHECK(QxStepAppend(product->frame_of_reference, QxStepPointer(mechanical)));
    QX_CHECK(SetString(product->id, "product-name"));
    unsigned int made = 0;
    QX_STORE(product, made);
    unsigned int assignment = 0;
    QX_CHECK(WriteCCDesignPersonAndOrganization("design_owner", made, assignment));
    QX_CHECK(WriteProductRelatedProductCategory("detail", made, assignment));
    number = made;
    return 1000;
}

// Writes two entities but returns the number of the first. The protocol definition points at the
// context and not the other way round, so nothing else needs to know the protocol's number.
long QxSpxStepCreator::WriteApplicationContext(unsigned int& number)
{
    QX_MAKE(context, application_context);
    QX_CHECK(SetString(context->application,
                       "configuration controlled 3D designs of mechanical parts and assemblies"));
    unsigned int made = 0;
    QX_STORE(context, made);
    QX_MAKE(protocol, application_protocol_definition);
    QX_CHECK(SetString(protocol->status, "International Standard"));
    QX_CHECK(SetString(protocol->application_interpreted_model_schema_name, "config_control_design"));
    protocol->application_protocol_year = 1997;
    protocol->application = made;
    unsigned int protocolNumber = 0;
    QX_STORE(protocol, protocolNumber);
    number = made;
    return 1000;
}

// The result becomes the frame of reference of the product definition, while the mechanical
// context below fills the same role for the product. Both wrap the same application context.
long QxSpxStepCreator::WriteDesignContext(unsigned int context, unsigned int& number)
{
    QX_MAKE(design, design_context);
    design->frame_of_reference = context;
    QX_CHECK(SetString(design->life_cycle_stage, "design"));
    QX_STORE(design, number);
    return 1000;
}

long QxSpxStepCreator::WriteMechanicalContext(unsigned int context, unsigned int& number)
{
    QX_MAKE(mechanical, mechanical_context);
    mechanical->frame_of_reference = context;
    QX_CHECK(SetString(mechanical->discipline_type, "mechanical"));
    QX_STORE(mechanical, number);
    return 1000;
}

long QxSpxStepCreator::WriteProductRelatedProductCategory(char const* name, unsigned int item, unsigned int& number)
{
    QX_MAKE(category, product_related_product_category);
    QX_CHECK(SetString(category->name, name));
    QX_CHECK(QxStepAppend(category->products, QxStepPointer(item)));
    QX_STORE(category, number);
    return 1000;
}

// Each call writes its own role, person and organization instead of sharing them, so one
// assignment costs five entities. Starting at 10 these are the role 10, the person 20, the
// organization 30, their pair 40 and the assignment 50, and 50 is what the caller gets.
long QxSpxStepCreator::WriteCCDesignPersonAndOrganization(char const* role, unsigned int item, unsigned int& number)
{
    QX_MAKE(roleData, person_and_organization_role);
    QX_CHECK(SetString(roleData->name, role));
    unsigned int roleNumber = 0;
    QX_STORE(roleData, roleNumber);
    unsigned int who = 0;
    QX_CHECK(WritePersonAndOrganization(who));
    QX_MAKE(assignment, cc_design_person_and_organization_assignment);
    assignment->assigned_person_and_organization = who;
    assignment->role = roleNumber;
    QX_CHECK(QxStepAppend(assignment->items, QxStepPointer(item)));
    QX_STORE(assignment, number);
    return 1000;
}

long QxSpxStepCreator::WriteCCDesignDate(char const* role, unsigned int item, unsigned int& number)
{
    QX_MAKE(roleData, date_time_role);
    QX_CHECK(SetString(roleData->name, role));
    unsigned int roleNumber = 0;
    QX_STORE(roleData, roleNumber);
    unsigned int when = 0;
    // The clock is read anew for each date, so two dates in one file can differ by a second or
    // more. A clockFunction that returns a fixed time makes all of them equal, which gives
    // repeatable output.
    QX_CHECK(WriteDateAndTime(static_cast<long>(clockFunction(nullptr)), when));
    QX_MAKE(assignment, cc_design_date_and_time_assignment);
    assignment->assigned_date_and_time = when;
    assignment->role = roleNumber;
    QX_CHECK(QxStepAppend(assignment->items, QxStepPointer(item)));
    QX_STORE(assignment, number);
    return 1000;
}

// Approves one stored item with an approval of its own, which costs thirteen entities. Starting at
// 10, the status is 10, the approval 20, its date, zone, time, date-time pair and link 30 to 70,
// its role, person, organization, pair and link 80 to 120, and the assignment 130.
long QxSpxStepCreator::WriteCCDesignApproval(unsigned int item, unsigned int& number)
{
    unsigned int approval = 0;
    QX_CHECK(WriteApproval(approval));
    QX_MAKE(assignment, cc_design_approval);
    assignment->assigned_approval = approval;
    QX_CHECK(QxStepAppend(assignment->items, QxStepPointer(item)));
    QX_STORE(assignment, number);
    return 1000;
}

// Builds a classification that is itself approved, dated and given an officer, and only then
// assigns it to the item. The number returned is that of the final assignment, not of the
// classification.
long QxSpxStepCreator::WriteCCDesignSecurityClassification(char const* level, unsigned int item,
                                                           unsigned int& number)
{
    QX_MAKE(levelData, security_classification_level);
    QX_CHECK(SetString(levelData->name, level));
    unsigned int levelNumber = 0;
    QX_STORE(levelData, levelNumber);
    QX_MAKE(classification, security_classification);
    classification->security_level = levelNumber;
    unsigned int classificationNumber = 0;
    QX_STORE(classification, classificationNumber);
    unsigned int assignment = 0;
    // These three refer to the classification, not to the item being classified. Passing item here
    // would approve and date the formation a second time and leave the classification with none of
    // the data the schema asks for.
    QX_CHECK(WriteCCDesignApproval(classificationNumber, assignment));
    QX_CHECK(WriteCCDesignDate("classification_date", classificationNumber, assignment));
    QX_CHECK(WriteCCDesignPersonAndOrganization("classification_officer", classificationNumber, assignment));
    QX_MAKE(security, cc_design_security_classification);
    security->assigned_security_classification = classificationNumber;
    QX_CHECK(QxStepAppend(security->items, QxStepPointer(item)));
    QX_STORE(security, number);
    return 1000;
}

long QxSpxStepCreator::WriteApproval(unsigned int& number)
{
    QX_MAKE(status, approval_status);
    QX_CHECK(SetString(status->name, "approved"));
    unsigned int statusNumber = 0;
    QX_STORE(status, statusNumber);
    QX_MAKE(approval, approval);
    approval->status = statusNumber;
    unsigned int made = 0;
    // The approval is stored before its date and its person because both entities point back at
    // it. The approval itself knows only its status.
    QX_STORE(approval, made);
    unsigned int part = 0;
    QX_CHECK(WriteApprovalDateTime(made, part));
    QX_CHECK(WriteApprovalPersonOrganization(made, part));
    number = made;
    return 1000;
}

long QxSpxStepCreator::WriteApprovalDateTime(unsigned int approval, unsigned int& number)
{
    unsigned int when = 0;
    QX_CHECK(WriteDateAndTime(static_cast<long>(clockFunction(nullptr)), when));
    QX_MAKE(dated, approval_date_time);
    dated->date_time = when;
    dated->dated_approval = approval;
    QX_STORE(dated, number);
    return 1000;
}

// Says who gave an approval and in which role. The person and organization are new entities here
// too, not those of the item's other assignments.
long QxSpxStepCreator::WriteApprovalPersonOrganization(unsigned int approval, unsigned int& number)
{
    QX_MAKE(role, approval_role);
    unsigned int roleNumber = 0;
    QX_STORE(role, roleNumber);
    unsigned int who = 0;
    QX_CHECK(WritePersonAndOrganization(who));
    QX_MAKE(link, approval_person_organization);
    link->person_organization = who;
    link->authorized_approval = approval;
    link->role = roleNumber;
    QX_STORE(link, number);
    return 1000;
}

long QxSpxStepCreator::WritePersonAndOrganization(unsigned int& number)
{
    QX_MAKE(person, person);
    // The schema wants a person to have a first or a last name, both of which are optional
    // attributes. Marking the last name as present meets that rule; without the flag it would be
    // written as unset.
    person->last_name.present = true;
    unsigned int personNumber = 0;
    QX_STORE(person, personNumber);
    QX_MAKE(organizationData, organization);
    unsigned int organizationNumber = 0;
    QX_STORE(organizationData, organizationNumber);
    QX_MAKE(both, person_and_organization);
    both->the_person = personNumber;
    both->the_organization = organizationNumber;
    QX_STORE(both, number);
    return 1000;
}

// Both halves come from the same clock value. Reading the clock separately for each could pair the
// old date with the new time when midnight falls between the two.
long QxSpxStepCreator::WriteDateAndTime(long clock, unsigned int& number)
{
    unsigned int date = 0;
    QX_CHECK(WriteDate(clock, date));
    unsigned int time = 0;
    QX_CHECK(WriteTime(clock, time));
    QX_MAKE(both, date_and_time);
    both->date_component = date;
    both->time_component = time;
    QX_STORE(both, number);
    return 1000;
}

long QxSpxStepCreator::WriteDate(long clock, unsigned int& number)
{
    std::tm parts;
    QX_CHECK(LocalTime(clock, parts));
    QX_MAKE(date, calendar_date);
    // The C library counts years from 1900 and months from 0, while the day of the month already
    // starts at 1. For 5 March 2024 it gives 124, 2 and 5, which become 2024, 3 and 5.
    date->year_component = parts.tm_year + 1900;
    date->day_component = parts.tm_mday;
    date->month_component = parts.tm_mon + 1;
    QX_STORE(date, number);
    return 1000;
}

long QxSpxStepCreator::WriteTime(long clock, unsigned int& number)
{
    std::tm parts;
    QX_CHECK(LocalTime(clock, parts));
    unsigned int zone = 0;
    QX_CHECK(WriteTimeZone(zone));
    QX_MAKE(time, local_time);
    time->hour_component = parts.tm_hour;
    // Minutes and seconds are optional in the schema, so each needs its flag set along with its
    // value. The hour is mandatory and has no flag.
    time->minute_component.present = true;
    time->minute_component.value = parts.tm_min;
    time->second_component.present = true;
    time->second_component.value = static_cast<double>(parts.tm_sec);
    time->zone = zone;
    QX_STORE(time, number);
    return 1000;
}

long QxSpxStepCreator::WriteTimeZone(unsigned int& number)
{
    // Written as UTC+0 whatever the local zone is, as the files of this writer
    // always were; the times themselves are local.
    QX_MAKE(zone, coordinated_universal_time_offset);
    zone->hour_offset = 0;
    zone->sense.code = 1; // ahead
    QX_STORE(zone, number);
    return 1000;
}

// ===========================================================================
// Units and geometric context
// ===========================================================================

namespace {

// Codes of the schema's enumerations used here.
int const s_PrefixCenti = 6, s_PrefixMicro = 9, s_PrefixMilli = 12, s_PrefixKilo = 15;
int const s_UnitSteradian = 18, s_UnitRadian = 24, s_UnitMetre = 26;
int const s_LengthMeasure = 7;

} // namespace

long QxSpxStepCreator::WriteGeometryContext(unsigned int& number)
{
    // The context is one complex instance: four parts that share a single number. The units are
    // stored first because the parts refer to them by number, and the length unit is used twice,
    // in the unit list and as the unit of the uncertainty.
    unsigned int length = 0, solid = 0, plane = 0;
    QX_CHECK(WriteUnits(lengthUnit, length));
    QX_CHECK(WriteSteradian(solid));
    QX_CHECK(WriteRadian(plane));
    QxStepPieces pieces;
    QX_MAKE(geometric, geometric_representation_context);
    geometric->coordinate_space_dimension = 3;
    // Parts are added in alphabetical order of their entity names, as the exchange format requires
    // for complex instances. A new part has to go in at its alphabetical place; the unit writers
    // below keep the same order.
    QX_PIECE(pieces, geometric);
    QX_MAKE(uncertain, global_uncertainty_assigned_context);
    unsigned int uncertainty = 0;
    QX_CHECK(WriteUncertaintyMeasureWithUnit(length, uncertainty));
    QX_CHECK(QxStepAppend(uncertain->uncertainty, QxStepPointer(uncertainty)));
    QX_PIECE(pieces, uncertain);
    QX_MAKE(units, global_unit_assigned_context);
    QX_CHECK(QxStepAppend(units->units, QxStepPointer(length)));
    QX_CHECK(QxStepAppend(units->units, QxStepPointer(solid)));
    QX_CHECK(QxStepAppend(units->units, QxStepPointer(plane)));
    QX_PIECE(pieces, units);
    QX_MAKE(context, representation_context);
    QX_CHECK(SetString(context->context_type, "3D"));
    QX_PIECE(pieces, context);
    QX_CHECK(pieces.Store(*this, number));
    return 1000;
}

// Metric units become an SI unit made of three parts; the others become a unit defined by its size
// in metres. Code 8 gives the metre with the prefix centi, code 4 the metre without a prefix, and
// code 0 a conversion unit called INCH with the factor 0.0254.
long QxSpxStepCreator::WriteUnits(QxUnits units, unsigned int& number)
{
    int const value = static_cast<int>(units);
    if (value < 0 || value > 9)
        return QX_FAIL(1001);
    if (!IsMetric(units)) {
        char const* name = value == 0 ? "INCH" : value == 2 ? "FOOT" : value == 3 ? "MILE" : value == 6 ? "MIL"
                                                                                                      : "MICROINCH";
        // Code 4 is the plain metre. The call comes back into WriteUnits for that base unit, so
        // the base must be a metric one or the two methods would call each other without end.
        QX_CHECK(WriteConversionLengthUnits(static_cast<QxUnits>(4), LengthInMeters(units), name, number));
        return 1000;
    }
    QxStepPieces pieces;
    QX_MAKE(length, length_unit);
    QX_PIECE(pieces, length);
    QX_MAKE(named, named_unit);
    QX_PIECE(pieces, named);
    QX_MAKE(si, si_unit);
    int const prefix = value == 1 ? s_PrefixMilli : value == 5 ? s_PrefixKilo : value == 7 ? s_PrefixMicro
                       : value == 8                              ? s_PrefixCenti
                                                                 : 0;
    // Prefix code 0 stands here for no prefix. The flag must then be off, so that the plain metre
    // is written with its prefix left unset.
    si->prefix.present = prefix != 0;
    si->prefix.value.code = prefix;
    si->name.code = s_UnitMetre;
    QX_PIECE(pieces, si);
    QX_CHECK(pieces.Store(*this, number));
    return 1000;
}

// Defines a named unit as factor times base. The measure with the factor, the base unit and the
// exponents are separate entities stored beforehand; the complex instance then refers to the first
// and the last of them.
long QxSpxStepCreator::WriteConversionLengthUnits(QxUnits base, double factor, QxStdString const& name,
                                                  unsigned int& number)
{
    QX_CHECK(QxFOIsOkay(name));
    QX_MAKE(measure, length_measure_with_unit);
    measure->value_component.kind = s_LengthMeasure;
    measure->value_component.value = factor;
    unsigned int baseUnit = 0;
    QX_CHECK(WriteUnits(base, baseUnit));
    measure->unit_component = baseUnit;
    unsigned int measureNumber = 0;
    QX_STORE(measure, measureNumber);
    QX_MAKE(exponents, dimensional_exponents);
    exponents->length_exponent = 1.0;
    unsigned int exponentsNumber = 0;
    QX_STORE(exponents, exponentsNumber);
    QxStepPieces pieces;
    QX_MAKE(conversion, conversion_based_unit);
    QX_CHECK(SetString(conversion->name, name));
    conversion->conversion_factor = measureNumber;
    QX_PIECE(pieces, conversion);
    QX_MAKE(length, length_unit);
    QX_PIECE(pieces, length);
    QX_MAKE(named, named_unit);
    // An SI unit's dimensions follow from its name, so WriteUnits leaves them out. A conversion
    // unit has no such rule and must refer to explicit exponents, here length to the power 1.
    named->dimensions = exponentsNumber;
    QX_PIECE(pieces, named);
    QX_CHECK(pieces.Store(*this, number));
    return 1000;
}

// Solid angles need a unit in the context's list beside length and plane angle. The solid angle
// part comes last here, while WriteRadian puts its angle part in the middle, because the
// alphabetical order of the names decides.
long QxSpxStepCreator::WriteSteradian(unsigned int& number)
{
    QxStepPieces pieces;
    QX_MAKE(named, named_unit);
    QX_PIECE(pieces, named);
    QX_MAKE(si, si_unit);
    si->name.code = s_UnitSteradian;
    QX_PIECE(pieces, si);
    QX_MAKE(solid, solid_angle_unit);
    QX_PIECE(pieces, solid);
    QX_CHECK(pieces.Store(*this, number));
    return 1000;
}

long QxSpxStepCreator::WriteRadian(unsigned int& number)
{
    QxStepPieces pieces;
    QX_MAKE(named, named_unit);
    QX_PIECE(pieces, named);
    QX_MAKE(plane, plane_angle_unit);
    QX_PIECE(pieces, plane);
    QX_MAKE(si, si_unit);
    si->name.code = s_UnitRadian;
    QX_PIECE(pieces, si);
    QX_CHECK(pieces.Store(*this, number));
    return 1000;
}

long QxSpxStepCreator::WriteUncertaintyMeasureWithUnit(unsigned int lengthUnitNumber, unsigned int& number)
{
    QX_MAKE(measure, uncertainty_measure_with_unit);
    measure->value_component.kind = s_LengthMeasure;
    // The export tolerance is written as it stands and takes the context's length unit as its own.
    // With centimetres set, a tolerance of 0.001 reads as 0.001 cm.
    measure->value_component.value = GetTolerance3D();
    measure->unit_component = lengthUnitNumber;
    QX_CHECK(SetString(measure->name, "DISTANCE_ACCURACY_VALUE"));
    QX_STORE(measure, number);
    return 1000;
}

// ===========================================================================
// Colours
// ===========================================================================

static long MakeColour(QxSpxStepCreator& creator, double red, double green, double blue, unsigned int& number)
{
    // The neutral colours run from 0 to 100 and the STEP ones from 0 to 1, so 50 becomes 0.5.
    // Values outside the range are not clamped.
    QX_MAKE(colour, colour_rgb);
    unsigned int made = 0;
    colour->red = red / 100.0;
    colour->green = green / 100.0;
    colour->blue = blue / 100.0;
    QX_CHECK(creator.CheckAndStore(colour.Release(), made));
    number = made;
    return 1000;
}

// Builds the style chain for a curve, from colour and line font through the curve style to the
// assignment. Only the assignment's number is returned; it has no effect until a styled item
// connects it with a curve.
long QxSpxStepCreator::WriteCurveColor(double red, double green, double blue, unsigned int& number)
{
    unsigned int colour = 0;
    QX_CHECK(MakeColour(*this, red, green, blue, colour));
    QX_MAKE(font, draughting_pre_defined_curve_font);
    QX_CHECK(SetString(font->name, "continuous"));
    unsigned int fontNumber = 0;
    QX_STORE(font, fontNumber);
    QX_MAKE(style, curve_style);
    style->curve_font = fontNumber;
    // The width is a choice between several kinds of value, and the code says which member holds
    // it. Kind and member have to be changed together.
    style->curve_width.kind = 3; // POSITIVE_LENGTH_MEASURE
    style->curve_width.positiveLength = 1e-6;
    style->curve_colour = colour;
    unsigned int styleNumber = 0;
    QX_STORE(style, styleNumber);
    QX_MAKE(assignment, presentation_style_assignment);
    QX_CHECK(QxStepAppend(assignment->styles, QxStepPointer(styleNumber)));
    QX_STORE(assignment, number);
    return 1000;
}

// A surface colour sits at the end of a long chain, so one call writes seven entities. Starting at
// 10 these are the colour 10, the fill colour 20, the fill style 30, the fill area 40, the side
// style 50, the usage 60 and the assignment 70, and the caller gets 70.
long QxSpxStepCreator::WriteSurfaceColor(double red, double green, double blue, unsigned int& number)
{
    unsigned int colour = 0;
    QX_CHECK(MakeColour(*this, red, green, blue, colour));
    QX_MAKE(fillColour, fill_area_style_colour);
    fillColour->fill_colour = colour;
    unsigned int fillColourNumber = 0;
    QX_STORE(fillColour, fillColourNumber);
    QX_MAKE(fill, fill_area_style);
    QX_CHECK(QxStepAppend(fill->fill_styles, QxStepPointer(fillColourNumber)));
    unsigned int fillNumber = 0;
    QX_STORE(fill, fillNumber);
    QX_MAKE(area, surface_style_fill_area);
    area->fill_area = fillNumber;
    unsigned int areaNumber = 0;
    QX_STORE(area, areaNumber);
    QX_MAKE(side, surface_side_style);
    QX_CHECK(QxStepAppend(side->styles, QxStepPointer(areaNumber)));
    unsigned int sideNumber = 0;
    QX_STORE(side, sideNumber);
    QX_MAKE(usage, surface_style_usage);
    usage->side.code = 1; // positive
    usage->style = sideNumber;
    unsigned int usageNumber = 0;
    QX_STORE(usage, usageNumber);
    QX_MAKE(assignment, presentation_style_assignment);
    QX_CHECK(QxStepAppend(assignment->styles, QxStepPointer(usageNumber)));
    QX_STORE(assignment, number);
    return 1000;
}

// Opens a scope in which face colours are collected under the item numbers of the faces. The
// former map is remembered and put back at the end, so scopes may be nested as long as the inner
// one is destroyed first. The creator must outlive this object.
QxStepColorMapper::QxStepColorMapper(QxSpxStepCreator& owner)
    : creator(owner), savedFaceColours(owner.faceColours)
{
    creator.faceColours = new QxStdMap<unsigned int, point>();
}

QxStepColorMapper::~QxStepColorMapper()
{
    // Colours not written by WriteColors before this point are lost, and pointers into the map
    // become invalid.
    delete creator.faceColours;
    creator.faceColours = savedFaceColours;
}

// Writes the colours of one body and its faces. It needs an active QxStepColorMapper, otherwise it
// fails with 1002, and it has to run before that mapper is destroyed. Both the body's item and the
// faces in the map must already be stored.
long QxSpxStepCreator::WriteColors(QxSpxBrep const* brep, unsigned int item)
{
    if (!faceColours)
        return QX_FAIL(1002);
    QX_CHECK(QxFOIsOkay(*faceColours));
    // Stays 0 when the body has no colour of its own and so also serves as the test inside the
    // loop.
    unsigned int brepStyle = 0;
    if (QxSpxColor const* colour = FindAttribute<QxSpxColor>(brep->GetFirstAttribute())) {
        unsigned int assignment = 0;
        QX_CHECK(WriteSurfaceColor(colour->GetRed(), colour->GetGreen(), colour->GetBlue(), assignment));
        QX_MAKE(styled, styled_item);
        QX_CHECK(QxStepAppend(styled->styles, QxStepPointer(assignment)));
        styled->item = item;
        QX_STORE(styled, brepStyle);
    }
    // The map's key is the face's item number, and the point's x, y and z hold red, green and
    // blue. Faces without a colour are not in the map and take the body's style, if there is one.
    for (QxStdPair<unsigned int, point> const* e = faceColours->begin(); e != faceColours->end(); ++e) {
        unsigned int assignment = 0;
        QX_CHECK(WriteSurfaceColor(e->second.x, e->second.y, e->second.z, assignment));
        unsigned int made = 0;
        // When the body has a colour, a face colour must be written as an exception to it, naming
        // the body's styled item; this is why that one is stored first. For a red body with a
        // green face 250, the face gets an overriding item that refers to the red one. Without a
        // body colour a plain styled item is enough.
        if (brepStyle) {
            QX_MAKE(styled, over_riding_styled_item);
            QX_CHECK(QxStepAppend(styled->styles, QxStepPointer(assignment)));
            styled->item = e->first;
            styled->over_ridden_style = brepStyle;
            QX_STORE(styled, made);
        } else {
            QX_MAKE(styled, styled_item);
            QX_CHECK(QxStepAppend(styled->styles, QxStepPointer(assignment)));
            styled->item = e->first;
            QX_STORE(styled, made);
        }
    }
    return 1000;
}
