#ifndef QXSPXIGES_H
#define QXSPXIGES_H

// Reading an IGES file into neutral objects: the state of one import (the
// context over the file model), the selection of the entities that become
// top-level objects, the entity counts and notes handed to the importer
// beforehand, and the read entry points.

#include "QxCommon.h"
#include "QxFFD.h"
#include "QxIges.h"
#include "QxSpxCollection.h"
#include "QxSpxGeneric.h"
#include "QxStdAutoPtr.h"
#include "QxStdMap.h"
#include "QxStdSet.h"
#include "QxStdString.h"
#include "QxStdVector.h"
#include "QxTranslatorGeneric.h"

class QxSpxIges;
class QxSpxIgesProcessor;
class QxIgesAbstractSelector;

// ---------------------------------------------------------------------------
// Scope guards
// ---------------------------------------------------------------------------

// Marks one entity as being processed for the length of a scope, so that an
// entity reached again through its own references is recognised.
class QxMarkBeingProcessed {
public:
    QxMarkBeingProcessed(unsigned int de, QxStdSet<unsigned int>& inProcess)
        : p_de(de), p_in_process(inProcess), p_status(1000)
    {
        p_in_process.insert(p_de);
        p_status = p_in_process.IsOkay();
    }
    ~QxMarkBeingProcessed()
    {
        if (p_status != 1000)
            return;
        p_in_process.IsOkay();
        if (p_in_process.find(p_de) != p_in_process.end()) {
            p_in_process.erase(p_de);
            p_in_process.IsOkay();
        }
    }
    QxMarkBeingProcessed(QxMarkBeingProcessed const&) = delete;
    QxMarkBeingProcessed& operator=(QxMarkBeingProcessed const&) = delete;
    // 1002 when the set could not take the number.
    long IsOkay() const { return p_status; }

private:
    unsigned int p_de;
    QxStdSet<unsigned int>& p_in_process;
    long p_status;
};

// Puts one entity on the current counting path for the length of a scope.
class QxDeTreeHandler {
public:
    explicit QxDeTreeHandler(QxStdMap<unsigned int, unsigned int>& path) : p_path(path), p_de(0) {}
    ~QxDeTreeHandler();
    QxDeTreeHandler(QxDeTreeHandler const&) = delete;
    QxDeTreeHandler& operator=(QxDeTreeHandler const&) = delete;

    // May be called once; 1002 when the path cannot grow.
    long AddToTree(unsigned int de);
    bool InTreeAlready(unsigned int de) const;

private:
    QxStdMap<unsigned int, unsigned int>& p_path;
    unsigned int p_de;
};

// ---------------------------------------------------------------------------
// The import context
// ---------------------------------------------------------------------------

class QxSpxIges {
public:
    typedef QxSpxIgesCollection::Entry CreatedEntry;

    QxSpxIges(QxIgesFile& file, stacks* workspace, QxIgesAITEPAHandler* pointerLists,
              QxAbstractMessageLogger& logger, bool storeTransforms, QxProgressTrackerInterface* tracker);
    ~QxSpxIges();
    QxSpxIges(QxSpxIges const&) = delete;
    QxSpxIges& operator=(QxSpxIges const&) = delete;

    // --- the file model and the objects made ---
    QxIgesDirectoryEntry& GetDirectory(unsigned int de);
    QxIgesDirectoryEntry const& GetDirectory(unsigned int de) const;
    QxFreeFormattedData const& GetParameters(unsigned int de) const;
    bool DirectoryPresent(unsigned int de) const;
    bool ParametersPresent(unsigned int de) const;
    bool EntityAlreadyCreated(unsigned int de) const;
    bool WasAnyEntityCreated() const;
    stacks* GetStack() const { return p_stack; }
    QxAbstractMessageLogger* GetLogger() const { return p_logger; }
    QxProgressTrackerInterface* GetTracker() const { return p_tracker; }
    double GetTolerance() const;
    QxIgesGlobalSection const& GetGlobalSection() const;
    QxIgesFile& GetFile() const { return *p_file; }
    CreatedEntry const* BeginCreatedObjects() const { return p_created_objects.Begin(); }
    CreatedEntry const* EndCreatedObjects() const { return p_created_objects.End(); }
    QxSpxIgesCollection const& GetCreatedObjects() const { return p_created_objects; }

    // --- workarounds for known writers ---
    bool EnsureComponentsArePhysicallyDependent() const { return p_components_physically_dependent; }
    bool EnsureSubfigureComponentsArePhysicallyDependent() const
    {
        return p_components_physically_dependent || p_subfigure_components_physically_dependent;
    }
    bool ShouldWeUseProEFaceOrientations() const { return p_proe_face_orientations; }
    bool ShouldIgnore128TrimmingInfo() const { return p_ignore_128_trimming; }
    bool IsFaceOrientationSurfaceOnly() const { return p_face_orientation_surface_only; }
    bool IsConeSemiAngleInRadians() const { return p_cone_semi_angle_in_radians; }
    bool ShouldIgnore126TrimmingInfo() const { return p_ignore_126_trimming; }
    bool ShouldUseSpxAssembly() const { return p_use_spx_assembly; }
    bool ShouldWeTreatTrimcurvesAsNormalCurves() const { return p_treat_trimcurves_as_normal_curves; }
    bool ShouldWeTreatAllBSplinesAsNurbs() const { return p_treat_all_bsplines_as_nurbs; }

    // --- classification ---
    bool DefinitionEntity(unsigned int de) const;
    bool IndependentGeometryEntity(unsigned int de) const;
    bool IndependentEntity(unsigned int de) const;
    bool DependentInGroup(unsigned int de) const;
    bool EntityUsedAsComponent(unsigned int de) const;
    bool StoreTransformRatherThanApplying(unsigned int de) const;

    // --- marks ---
    long MarkEntityUsedAsComponent(unsigned int de);
    long MarkSubfigureComponentsDependent(unsigned int de);
    void MarkShellDependent(unsigned int de);
    void AdjustShellDEIfNeeded(unsigned int& de) const;

    // --- transforms, associated data, stored attributes, reports ---
    // The matrix of a 124 composed with the chain its directory entry names,
    // on the given workspace; a chain that returns to itself gives 2325.
    long GetTransform(stacks* workspace, unsigned int de, rmatrix*& matrix) const;
    long SetAssociatedData(unsigned int de, QxIgesAITEPAInfo const& info);
    long GetStoredAttributes(unsigned int de, QxSpxAttribute*& chain) const;
    long ProcessGkStatus(unsigned int de, long status) const;

    // --- header notes and entity counts ---
    long GetNotes(QxHeaderInfo& header) const;
    long CountAll(unsigned int& points, unsigned int& curves, unsigned int& surfaces, unsigned int& trimmedSurfaces,
                  unsigned int& breps, unsigned int& faces) const;
    long Count(unsigned int de, QxStdMap<unsigned int, unsigned int>& path, unsigned int& points,
               unsigned int& curves, unsigned int& surfaces, unsigned int& trimmedSurfaces, unsigned int& breps,
               unsigned int& faces) const;
    long Count106(unsigned int de, QxIgesDirectoryEntry const& entry, unsigned int& points, unsigned int& curves,
                  unsigned int& surfaces, unsigned int& trimmedSurfaces, unsigned int& breps,
                  unsigned int& faces) const;
    long CountSubordinate(unsigned int de, QxStdMap<unsigned int, unsigned int>& path, unsigned int& points,
                          unsigned int& curves, unsigned int& surfaces, unsigned int& trimmedSurfaces,
                          unsigned int& breps, unsigned int& faces) const;
    long CountSubordinate(unsigned int de, QxIgesDirectoryEntry const& entry,
                          QxStdMap<unsigned int, unsigned int>& path, unsigned int& points, unsigned int& curves,
                          unsigned int& surfaces, unsigned int& trimmedSurfaces, unsigned int& breps,
                          unsigned int& faces) const;

    // --- selection passes ---
    long ProcessAll(bool createUnusedDependents);
    long ProcessSequence(QxProgressTrackerCountdownWrapper& countdown, QxIgesAbstractSelector const& selector);
    long ProcessTypes(QxProgressTrackerCountdownWrapper& countdown, QxIgesAbstractSelector const& selector);
    long ProcessTypes(QxProgressTrackerCountdownWrapper& countdown, QxIgesAbstractSelector const& stepSelector,
                      QxIgesAbstractSelector const& selector);
    // One top-level entry; failures are reported with the entity's numbers.
    long Process(unsigned int de, QxIgesDirectoryEntry const& entry, QxStdAutoPtr<QxSpxObject>& object);

    // --- entity dispatch: recursion guard, component path, typed requests ---
    long ProcessInternal(unsigned int de, QxIgesDirectoryEntry const& entry, QxFreeFormattedData const& parameters,
                         QxStdAutoPtr<QxSpxObject>& object);
    long ProcessInternal(unsigned int de, QxIgesDirectoryEntry const& entry, QxStdAutoPtr<QxSpxObject>& object);
    long ProcessInternal(unsigned int de, QxStdAutoPtr<QxSpxObject>& object);
    long Process(unsigned int de, QxStdAutoPtr<QxSpxObject>& object);
    long Process(unsigned int de, QxStdAutoPtr<QxSpxPoint>& point);
    long Process(unsigned int de, QxStdAutoPtr<QxSpxCurve>& curve);
    long Process(unsigned int de, QxStdAutoPtr<QxSpxSurface>& surface);
    long Process(unsigned int de, QxStdAutoPtr<QxSpxTrimLoop>& loop);
    long Process(unsigned int de, QxStdAutoPtr<QxSpxTrimmedSurface>& trimmedSurface);
    long Process(unsigned int de, QxStdAutoPtr<QxSpxShell>& shell);
    long Process(unsigned int de, QxStdAutoPtr<QxSpxCurve>& curve, bool& isPoint);

    // --- attribute requests ---
    long Process(unsigned int de, QxStdAutoPtr<QxSpxAttribute>& attribute);
    long ProcessInternal(unsigned int de, QxStdAutoPtr<QxSpxAttribute>& attribute);

    // --- layer groups and stored attributes ---
    long Process402Layer(QxIgesDirectoryEntry const& entry, QxFreeFormattedData const& parameters);
    long StoreAttribute(unsigned int de, QxSpxAttribute* attribute);

    // --- store of subfigure instances ---
    long GetCopyOfAssembly(unsigned int de, QxStdAutoPtr<QxSpxObject>& copy) const;
    bool AssemblyExists(unsigned int de) const;
    long StoreCopyOfAssembly(unsigned int de, QxSpxAssemblyInstance const& instance);

    // --- IMP2 ---
    // Processor runs of this import (entities and attributes): components are
    // made anew at every reference, so the runs are held to a budget that no
    // sound file reaches (a file naming shared entities twice per level would
    // otherwise double the work with every level). A run is charged with the
    // size of the record it reads, so that a large shared entity cannot be
    // made over and over within a budget meant for small ones.
    bool TakeProcessorRun(QxFreeFormattedData const& parameters);
    std::uint64_t p_processor_work = 0;
    std::uint64_t p_processor_budget = 0; // 0 until the first run
    // --- end IMP2 ---
    // --- IMP3 ---
    // --- end IMP3 ---
    // --- IMP4 ---
    // --- end IMP4 ---
    // --- IMP5 ---
    // --- end IMP5 ---

private:
    friend class QxSpxIgesProcessor;
    // Lets tests place objects among the created ones directly.
    friend class QxSpxIgesTestAccess;
    long GetTransformChain(stacks* workspace, unsigned int de, rmatrix*& matrix,
                           QxStdSet<unsigned int>& visited) const;
    void SetWorkarounds();
    long CountSubordinateBody(unsigned int de, QxIgesDirectoryEntry const& entry,
                              QxStdMap<unsigned int, unsigned int>& path, unsigned int& points,
                              unsigned int& curves, unsigned int& surfaces, unsigned int& trimmedSurfaces,
                              unsigned int& breps, unsigned int& faces) const;

    QxIgesFile* p_file;
    QxIgesAITEPAHandler* p_pointer_lists;
    stacks* p_stack;
    QxAbstractMessageLogger* p_logger;
    bool p_store_transforms;
    bool p_components_physically_dependent;
    bool p_subfigure_components_physically_dependent;
    bool p_proe_face_orientations;
    bool p_ignore_128_trimming;
    bool p_face_orientation_surface_only;
    bool p_cone_semi_angle_in_radians;
    bool p_ignore_126_trimming;
    bool p_use_spx_assembly;
    bool p_treat_trimcurves_as_normal_curves;
    bool p_treat_all_bsplines_as_nurbs;
    QxProgressTrackerInterface* p_tracker;
    QxStdSet<unsigned int> p_in_process;
    QxStdSet<unsigned int> p_dependent_in_group;
    QxStdMap<unsigned int, unsigned int> p_used_as_component;
    QxStdMap<unsigned int, QxSpxAttribute*> p_stored_attributes;
    QxStdMap<unsigned int, QxSpxAssemblyInstance*> p_assembly_copies;
    QxSpxIgesCollection p_created_objects;
    // How deep the current entity count has followed subfigures and solids.
    mutable unsigned int p_count_depth;
    // What each subfigure and solid added to the counts, kept for one
    // CountAll so that a definition placed many times is walked once. A walk
    // is kept unless a guard cut it short above it: at an entity further up
    // the path (a cycle through its callers) or at the depth limit.
    struct CountRecord {
        unsigned int values[6];
    };
    mutable QxStdMap<unsigned int, CountRecord> p_count_memo;
    mutable QxStdMap<unsigned int, unsigned int> p_count_path_depth;
    mutable unsigned int p_count_cut_depth;
};

// The text blocks of one general note (212) as notes of the header.
long ReadNote(QxFreeFormattedData const& parameters, QxHeaderInfo& header);

// ---------------------------------------------------------------------------
// Selectors of the processing passes
// ---------------------------------------------------------------------------

class QxIgesAbstractSelector {
public:
    QxIgesAbstractSelector() {}
    virtual ~QxIgesAbstractSelector();
    virtual bool Select(unsigned int de, QxIgesDirectoryEntry const* entry) const = 0;
    virtual long LogSelection(QxAbstractMessageLogger& logger, unsigned int de,
                              QxIgesDirectoryEntry const* entry) const;

private:
    QxIgesAbstractSelector(QxIgesAbstractSelector const&) = delete;
    QxIgesAbstractSelector& operator=(QxIgesAbstractSelector const&) = delete;
};

class QxIgesSelectByType : public QxIgesAbstractSelector {
public:
    explicit QxIgesSelectByType(int entityType) : p_type(entityType) {}
    bool Select(unsigned int de, QxIgesDirectoryEntry const* entry) const override;

private:
    int p_type;
};

class QxIgesSelectByTypeAndForm : public QxIgesAbstractSelector {
public:
    QxIgesSelectByTypeAndForm(int entityType, int form) : p_type(entityType), p_form(form) {}
    bool Select(unsigned int de, QxIgesDirectoryEntry const* entry) const override;

private:
    int p_type;
    int p_form;
};

class QxIgesSelectIndependentGeometry : public QxIgesAbstractSelector {
public:
    bool Select(unsigned int de, QxIgesDirectoryEntry const* entry) const override;
};

class QxIgesSelectNonComponentDependentInGroup : public QxIgesAbstractSelector {
public:
    explicit QxIgesSelectNonComponentDependentInGroup(QxSpxIges const& context) : p_context(context) {}
    bool Select(unsigned int de, QxIgesDirectoryEntry const* entry) const override;
    long LogSelection(QxAbstractMessageLogger& logger, unsigned int de,
                      QxIgesDirectoryEntry const* entry) const override;

private:
    QxSpxIges const& p_context;
};

class QxIgesSelectNonComponents : public QxIgesAbstractSelector {
public:
    explicit QxIgesSelectNonComponents(QxSpxIges const& context)
        : p_context(context), p_any_created(context.WasAnyEntityCreated())
    {
    }
    bool Select(unsigned int de, QxIgesDirectoryEntry const* entry) const override;
    long LogSelection(QxAbstractMessageLogger& logger, unsigned int de,
                      QxIgesDirectoryEntry const* entry) const override;

private:
    QxSpxIges const& p_context;
    bool p_any_created;
};

class QxIgesSelectTrimmedSurfaces : public QxIgesAbstractSelector {
public:
    bool Select(unsigned int de, QxIgesDirectoryEntry const* entry) const override;
};

class QxIgesSelectSurfaces : public QxIgesAbstractSelector {
public:
    bool Select(unsigned int de, QxIgesDirectoryEntry const* entry) const override;
};

class QxIgesSelectFussyCurves : public QxIgesAbstractSelector {
public:
    bool Select(unsigned int de, QxIgesDirectoryEntry const* entry) const override;
};

class QxIgesSelectNormalCurvesAndPoints : public QxIgesAbstractSelector {
public:
    bool Select(unsigned int de, QxIgesDirectoryEntry const* entry) const override;
};

class QxIgesSelectTrimmingCurves : public QxIgesAbstractSelector {
public:
    bool Select(unsigned int de, QxIgesDirectoryEntry const* entry) const override;
};

class QxIgesSelectCoordinateSystems : public QxIgesAbstractSelector {
public:
    bool Select(unsigned int de, QxIgesDirectoryEntry const* entry) const override;
};

class QxIgesSelectAnd : public QxIgesAbstractSelector {
public:
    QxIgesSelectAnd(QxIgesAbstractSelector const& first, QxIgesAbstractSelector const& second)
        : p_first(first), p_second(second)
    {
    }
    bool Select(unsigned int de, QxIgesDirectoryEntry const* entry) const override;
    long LogSelection(QxAbstractMessageLogger& logger, unsigned int de,
                      QxIgesDirectoryEntry const* entry) const override;

private:
    QxIgesAbstractSelector const& p_first;
    QxIgesAbstractSelector const& p_second;
};

// ---------------------------------------------------------------------------
// Counting importer and the read entry points
// ---------------------------------------------------------------------------

// (The counting importer, QxSpxImporterCounter, is in QxSpxGeneric.h.)

// The full read into the caller's file model and pointer-list map.
long QxSpxIgesRead(QxStdString const& fileName, QxIgesFile& file, QxIgesAITEPAHandler& pointerLists,
                   bool createUnusedDependents, bool scanFlag1, bool scanFlag2, bool storeTransforms,
                   stacks* workspace, QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                   QxImportOptions const& options, QxProgressTrackerInterface* tracker);
// The same with a model and map of its own for each one that is null.
long QxSpxIgesRead(QxStdString const& fileName, QxIgesFile* file, QxIgesAITEPAHandler* pointerLists,
                   bool createUnusedDependents, bool scanFlag1, bool scanFlag2, bool storeTransforms,
                   stacks* workspace, QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                   QxImportOptions const& options, QxProgressTrackerInterface* tracker);
// With a workspace and unset options of its own.
long QxSpxIgesRead(QxStdString const& fileName, QxIgesFile* file, QxIgesAITEPAHandler* pointerLists,
                   bool createUnusedDependents, bool scanFlag1, bool scanFlag2, bool storeTransforms,
                   QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                   QxProgressTrackerInterface* tracker);
long QxSpxIgesRead(QxStdString const& fileName, QxIgesFile* file, QxIgesAITEPAHandler* pointerLists,
                   bool storeTransforms, QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                   QxProgressTrackerInterface* tracker);
// Copies of the objects into the caller's vectors, which own them; the log
// goes to "QxSpxIges.msg" in the current directory.
long QxSpxIgesRead(char const* fileName, stacks* workspace, bool storeTransforms, double& tolerance,
                   QxStdVector<QxSpxPoint*>& points, QxStdVector<QxSpxCurve*>& curves,
                   QxStdVector<QxSpxSurface*>& surfaces, QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                   QxStdVector<QxSpxBrep*>& breps, QxProgressTrackerInterface* tracker);
long QxSpxIgesRead(char const* fileName, stacks* workspace, bool storeTransforms, double& tolerance,
                   QxStdVector<QxSpxPoint*>& points, QxStdVector<QxSpxCurve*>& curves,
                   QxStdVector<QxSpxSurface*>& surfaces, QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                   QxProgressTrackerInterface* tracker);
// Records of the outside library on the caller's workspace.
long QxSpxIgesReadInternal(char const* fileName, stacks* workspace, double& tolerance, long& pointCount,
                           point*& points, long& curveCount, curve**& curves, long& surfaceCount,
                           surface**& surfaces);

// The tolerance, then the created objects.
long QxSpxIgesScan(QxSpxIges const& context, bool scanFlag1, bool scanFlag2, QxSpxImporterInterface& importer,
                   QxAbstractMessageLogger& logger, QxProgressTrackerInterface* tracker,
                   QxProgressTrackerCountdownWrapper& countdown);
long QxSpxIgesScanEntitiesOnly(QxSpxIges const& context, bool scanFlag1, bool scanFlag2,
                               QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                               QxProgressTrackerCountdownWrapper& countdown);
// How many objects of each kind the delivery passes.
long QxSpxIgesCount(QxSpxIges const& context, QxAbstractMessageLogger& logger, unsigned int& points,
                    unsigned int& curves, unsigned int& surfaces, unsigned int& trimmedSurfaces,
                    unsigned int& breps, unsigned int& faces);

// For C callers: 0 on success, else 1.
extern "C" int QxSpxIgesRead(char const* fileName, stacks* workspace, double* tolerance, long* pointCount,
                             point** points, long* curveCount, curve*** curves, long* surfaceCount,
                             surface*** surfaces);

#endif
