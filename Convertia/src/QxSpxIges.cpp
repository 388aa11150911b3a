#define QX_IGES_SOURCE "QxSpxIges"
#include "QxSpxIgesImportInternal.h"

#include "QxSpxIges.h"

#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------
// Construction and the workarounds for known writers
// ---------------------------------------------------------------------------

QxSpxIges::QxSpxIges(QxIgesFile& file, stacks* workspace, QxIgesAITEPAHandler* pointerLists,
                     QxAbstractMessageLogger& logger, bool storeTransforms, QxProgressTrackerInterface* tracker)
    : p_file(&file), p_pointer_lists(pointerLists), p_stack(workspace), p_logger(&logger),
      p_store_transforms(storeTransforms), p_components_physically_dependent(false),
      p_subfigure_components_physically_dependent(false), p_proe_face_orientations(false),
      p_ignore_128_trimming(false), p_face_orientation_surface_only(true), p_cone_semi_angle_in_radians(false),
      p_ignore_126_trimming(false), p_use_spx_assembly(true), p_treat_trimcurves_as_normal_curves(false),
      p_treat_all_bsplines_as_nurbs(false), p_tracker(tracker), p_created_objects(true), p_count_depth(0), p_count_cut_depth(~0u)
{
    SetWorkarounds();
}

QxSpxIges::~QxSpxIges()
{
    for (QxStdMap<unsigned int, QxSpxAttribute*>::Entry* e = p_stored_attributes.begin();
         e != p_stored_attributes.end(); ++e)
        delete e->second;
    for (QxStdMap<unsigned int, QxSpxAssemblyInstance*>::Entry* e = p_assembly_copies.begin();
         e != p_assembly_copies.end(); ++e)
        delete e->second;
}

static bool StartsWith(QxStdString const& text, char const* prefix)
{
    if (QxFOIsOkay(text) != 1000)
        return false;
    return std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

void QxSpxIges::SetWorkarounds()
{
    // The tests are case-sensitive: writers identify themselves verbatim.
    QxIgesGlobalSection const& global = p_file->GetGlobalSection();
    QxStdString const& system = global.nativeSystemId;
    QxStdString const& version = global.preprocessorVersion;
    if (StartsWith(system, "SolidWorks") || StartsWith(system, " SolidWorks") || StartsWith(system, "SolidDesigner"))
        p_subfigure_components_physically_dependent = true;
    if (StartsWith(system, "DarkStar") || StartsWith(system, "METROLOGIC GROUP"))
        p_components_physically_dependent = true;
    if (StartsWith(system, "Pro/ENGINEER"))
        p_proe_face_orientations = true;
    if (StartsWith(system, "Dr.PICZA"))
        p_ignore_128_trimming = true;
    if (StartsWith(system, "DATAKIT Converte"))
        p_treat_all_bsplines_as_nurbs = true;
    // A warning that cannot be logged does not change what is read.
    if (StartsWith(version, "AutoCAD")) {
        p_cone_semi_angle_in_radians = true;
        p_logger->Send(QX_MESSAGE_WARNING, "AutoCAD file detected, now expecting radians in type 194 cones");
    }
    if (StartsWith(version, "HT IGES")) {
        p_ignore_126_trimming = true;
        p_logger->Send(QX_MESSAGE_WARNING, "HT IGES file detected, ignoring 126 curve trimming information");
    }
    if (StartsWith(version, "AutoCAD") || StartsWith(version, "Quorvex") || StartsWith(version, "CADlook"))
        p_face_orientation_surface_only = false;
}

// ---------------------------------------------------------------------------
// Accessors
// ---------------------------------------------------------------------------

QxIgesDirectoryEntry& QxSpxIges::GetDirectory(unsigned int de)
{
    return p_file->GetDirectory(de);
}

QxIgesDirectoryEntry const& QxSpxIges::GetDirectory(unsigned int de) const
{
    return static_cast<QxIgesFile const*>(p_file)->GetDirectory(de);
}

QxFreeFormattedData const& QxSpxIges::GetParameters(unsigned int de) const
{
    return p_file->GetParameters(de);
}

bool QxSpxIges::DirectoryPresent(unsigned int de) const
{
    return p_file->DirectoryPresent(de);
}

bool QxSpxIges::ParametersPresent(unsigned int de) const
{
    return p_file->ParametersPresent(de);
}

bool QxSpxIges::EntityAlreadyCreated(unsigned int de) const
{
    return p_created_objects.IsObjectPresent(de);
}

bool QxSpxIges::WasAnyEntityCreated() const
{
    return p_created_objects.Begin() != p_created_objects.End();
}

double QxSpxIges::GetTolerance() const
{
    return p_file->GetGlobalSection().resolution;
}

QxIgesGlobalSection const& QxSpxIges::GetGlobalSection() const
{
    return static_cast<QxIgesFile const*>(p_file)->GetGlobalSection();
}

// ---------------------------------------------------------------------------
// Classification
// ---------------------------------------------------------------------------

bool QxSpxIges::IndependentEntity(unsigned int de) const
{
    if (!DirectoryPresent(de))
        return true;
    std::int32_t const sw = GetDirectory(de).subordinateEntitySwitch;
    return sw == 0 || sw == 2;
}

bool QxSpxIges::IndependentGeometryEntity(unsigned int de) const
{
    if (!DirectoryPresent(de))
        return true;
    QxIgesDirectoryEntry const& entry = GetDirectory(de);
    std::int32_t const sw = entry.subordinateEntitySwitch;
    std::int32_t const use = entry.entityUseFlag;
    return (sw == 0 || sw == 2) && (use == 0 || use == 1);
}

bool QxSpxIges::DefinitionEntity(unsigned int de) const
{
    if (!DirectoryPresent(de))
        return false;
    QxIgesDirectoryEntry const& entry = GetDirectory(de);
    return entry.entityType != 184 && entry.entityUseFlag == 2;
}

bool QxSpxIges::DependentInGroup(unsigned int de) const
{
    return p_dependent_in_group.find(de) != p_dependent_in_group.end();
}

bool QxSpxIges::EntityUsedAsComponent(unsigned int de) const
{
    return p_used_as_component.find(de) != p_used_as_component.end();
}

bool QxSpxIges::StoreTransformRatherThanApplying(unsigned int de) const
{
    return p_store_transforms && IndependentGeometryEntity(de);
}

// ---------------------------------------------------------------------------
// Marks
// ---------------------------------------------------------------------------

long QxSpxIges::MarkEntityUsedAsComponent(unsigned int de)
{
    p_used_as_component[de] = 1;
    QX_CHECK(p_used_as_component.IsOkay());
    return 1000;
}

void QxSpxIges::MarkShellDependent(unsigned int de)
{
    if (!DirectoryPresent(de))
        return;
    QxIgesDirectoryEntry& entry = GetDirectory(de);
    if (entry.entityType == 514)
        entry.subordinateEntitySwitch |= 1;
}

long QxSpxIges::MarkSubfigureComponentsDependent(unsigned int de)
{
    if (!ParametersPresent(de))
        return QX_FAIL(1001);
    QxFFDIterator it(GetParameters(de));
    QX_CHECK(it++); // depth
    QX_CHECK(it++); // name
    QX_CHECK(it++);
    unsigned int const count = it.GetUnsignedInteger(0);
    for (unsigned int i = 0; i < count && !it.PastEnd(); ++i) {
        QX_CHECK(it++);
        int const member = it.GetPointer(0);
        if (member > 0 && DirectoryPresent(static_cast<unsigned int>(member)))
            GetDirectory(static_cast<unsigned int>(member)).subordinateEntitySwitch |= 1;
    }
    QX_CHECK(it.Mismatch() ? 2021 : 1000);
    return 1000;
}

void QxSpxIges::AdjustShellDEIfNeeded(unsigned int& de) const
{
    // Some writers point one entity past the shell. Below 3 there is no
    // entity before the number to point at, so it is left as it is.
    if (!p_proe_face_orientations || de < 3)
        return;
    if (!DirectoryPresent(de) || GetDirectory(de).entityType != 514)
        de -= 2;
}

// ---------------------------------------------------------------------------
// Transformation chains
// ---------------------------------------------------------------------------

// The matrix of one 124's own twelve values, on the given workspace.
static long OwnTransform(QxSpxIges const& context, stacks* workspace, unsigned int de, rmatrix*& matrix)
{
    if (!context.ParametersPresent(de))
        return QX_FAIL(1001);
    QxFFDIterator it(context.GetParameters(de));
    double values[12];
    for (int i = 0; i < 12; ++i) {
        QX_CHECK(it++);
        values[i] = it.GetReal(0.0);
    }
    QX_CHECK(it.Mismatch() ? 2021 : 1000);
    double const rotation[9] = {values[0], values[1], values[2], values[4], values[5],
                                values[6], values[8], values[9], values[10]};
    rmatrix* made = nullptr;
    QX_CHECK(MakeRawTransform(workspace, made));
    if (N_igs124(rotation, values[3], values[7], values[11], made, workspace) != 0) {
        long const status = ConvertSpxErrorToGkStatus();
        if (status != 1000)
            return QX_FAIL(status);
    }
    matrix = made;
    return 1000;
}

long QxSpxIges::GetTransform(stacks* workspace, unsigned int de, rmatrix*& matrix) const
{
    QxStdSet<unsigned int> visited;
    QX_CHECK(GetTransformChain(workspace, de, matrix, visited));
    return 1000;
}

long QxSpxIges::GetTransformChain(stacks* workspace, unsigned int de, rmatrix*& matrix,
                                  QxStdSet<unsigned int>& visited) const
{
    // The chain is walked, not recursed, so that its length is bounded only
    // by the file; each parent acts after what it is composed with.
    rmatrix* made = nullptr;
    QX_CHECK(OwnTransform(*this, workspace, de, made));
    visited.insert(de);
    QX_CHECK(visited.IsOkay());
    std::int32_t parent = DirectoryPresent(de) ? GetDirectory(de).transformationMatrix : 0;
    while (parent > 0) {
        unsigned int const next = static_cast<unsigned int>(parent);
        // A chain that comes back to an entity on it would be followed forever.
        if (visited.find(next) != visited.end())
            return QX_FAIL(2325);
        visited.insert(next);
        QX_CHECK(visited.IsOkay());
        QxSpxStack local;
        rmatrix* outer = nullptr;
        QX_CHECK(OwnTransform(*this, local(), next, outer));
        QX_CHECK(TransformTransform(*made, outer));
        parent = DirectoryPresent(next) ? GetDirectory(next).transformationMatrix : 0;
    }
    matrix = made;
    return 1000;
}

// ---------------------------------------------------------------------------
// Associated data, stored attributes, entity failures
// ---------------------------------------------------------------------------

long QxSpxIges::SetAssociatedData(unsigned int de, QxIgesAITEPAInfo const& info)
{
    if (!p_pointer_lists)
        return 1000;
    QX_CHECK(p_pointer_lists->SetAITEPAInfo(de, info));
    return 1000;
}

long QxSpxIges::GetStoredAttributes(unsigned int de, QxSpxAttribute*& chain) const
{
    QxStdMap<unsigned int, QxSpxAttribute*>::Entry const* e = p_stored_attributes.find(de);
    chain = e != p_stored_attributes.end() ? e->second : nullptr;
    return 1000;
}

long QxSpxIges::ProcessGkStatus(unsigned int de, long status) const
{
    if (status == 1000)
        return 1000;
    char text[128];
    if (DirectoryPresent(de)) {
        QxIgesDirectoryEntry const& entry = GetDirectory(de);
        std::snprintf(text, sizeof text, "Error creating entity %d (type %d, form %d)", static_cast<int>(de),
                      static_cast<int>(entry.entityType), static_cast<int>(entry.formNumber));
    } else {
        std::snprintf(text, sizeof text, "Error creating entity %d (no directory info available)",
                      static_cast<int>(de));
    }
    long const sent = p_logger->SendWithReason(QX_MESSAGE_ERROR, text, status);
    if (sent != 1000)
        return QX_FAIL(sent);
    if (status == 1002) {
        long const more = p_logger->Send(QX_MESSAGE_ERROR, "Cannot continue when out of memory.  Aborting processing");
        if (more != 1000)
            return QX_FAIL(more);
    }
    return QX_FAIL(status);
}
