// SAT entry points: read into a receptacle or the host's arrays, write
// kernel objects.

#include "QxKalyxSat.h"
#include "QxKalyxSpxObject.h"
#include "QxSat.h"
#include "QxSpxSat.h"

#include "GkBrep.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "gkos_error.h"

#include <new>

namespace {

// Returns the code it was given, so it can stand in a return statement while it records the
// failing line.
long my_Trace(long code, int line)
{
    gkos_ErrorMessage(code, "QxKalyxSat", line, (unsigned short const*)0);
    return code;
}

// Common path of the SAT reads. file may be null, and is then passed on as null. The options are
// reported before the read and the counts after it, when there is something to count.
long my_Read(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
             QxImportOptions const& options, QxKalyxReceptacleInterface& receptacle, QxSatFile* file,
             QxProgressTrackerInterface* tracker)
{
    QxStdString name(fileName ? fileName : "");
    long status = QxFOIsOkay(name);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    // The importer gets no tracker; progress goes through QxSpxSatRead alone, which receives the
    // tracker below.
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    status = importer.ReportOptions();
    if (status != 1000)
        return my_Trace(status, __LINE__);
    QxSpxStack workspace;
    status = QxSpxSatRead(name, file, workspace(), importer, logger, options, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    status = importer.ReportCounts();
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// The one-face B-reps made from loose surfaces, deleted with the call.
class my_MadeBreps {
public:
    // Keeps a reference and not a copy of the array, so B-reps added after the guard was made are
    // deleted too. The array must be declared before the guard, so that it still exists when the
    // guard's destructor runs.
    explicit my_MadeBreps(GkTA<GkBrep*>& breps) : m_rBreps(breps) {}
    ~my_MadeBreps()
    {
        for (unsigned long i = 0; i < m_rBreps.GetSize(); ++i)
            delete m_rBreps[i];
    }
    // A copied guard would delete the same B-reps a second time.
    my_MadeBreps(my_MadeBreps const&) = delete;
    my_MadeBreps& operator=(my_MadeBreps const&) = delete;

private:
    GkTA<GkBrep*>& m_rBreps;
};

} // namespace

long QxKalyxSatRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                    QxImportOptions const& options, QxKalyxReceptacleInterface& receptacle,
                    QxProgressTrackerInterface* tracker)
{
    QxSatFile* file = nullptr;
    // The type number is the only check before the static_cast: a receptacle that answers 4 must
    // really derive from QxKalyxSatReceptacleInterface. For other types file stays null.
    if (receptacle.GetReceptacleType() == 4)
        file = static_cast<QxKalyxSatReceptacleInterface&>(receptacle).ShouldFillThisSatFile();
    long status = my_Read(context, fileName, logger, options, receptacle, file, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long QxKalyxSatRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                    QxImportOptions const& options, QxSatFile& file, QxHeaderInfo& header,
                    GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                    GkTA<GkBrep*>* breps, QxProgressTrackerInterface* tracker)
{
    // Calls my_Read directly, because the SAT file comes from the caller here and need not be
    // asked of the receptacle. There is no array for instances in this form, hence the last null.
    QxKalyxSimpleReceptacle receptacle(options, header, points, curves, surfaces, breps, nullptr);
    long status = my_Read(context, fileName, logger, options, receptacle, &file, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long QxKalyxSatRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                    QxImportOptions const& options, QxHeaderInfo& header, GkTA<GkVector3d>* points,
                    GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps,
                    GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker)
{
    // Goes through the receptacle overload, which also settles whether a SAT file is to be filled.
    QxKalyxSimpleReceptacle receptacle(options, header, points, curves, surfaces, breps, instances);
    long status = QxKalyxSatRead(context, fileName, logger, options, receptacle, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long QxKalyxSatRead(GkContext const& context, char const* fileName, QxHeaderInfo& header,
                    GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                    GkTA<GkBrep*>* breps, int surfacesAsBreps, int mergeBreps, QxProgressTrackerInterface* tracker)
{
    QxMessageLogger logger("QxKalyxSat.msg", false);
    // Only the value 1 switches a flag on; 0, 2 or -1 all count as off. The two flags reach the
    // receptacle alone, while the read itself runs with default options.
    QxKalyxSimpleReceptacle receptacle(nullptr, surfacesAsBreps == 1, mergeBreps == 1, header, points, curves,
                                       surfaces, breps);
    QxImportOptions options;
    long status = QxKalyxSatRead(context, fileName, logger, options, receptacle, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

namespace {

// Loose surfaces are first made into one-face B-reps, then everything is converted into a SAT file
// in memory, and only then is the output opened and written.
long my_Write(char const* fileName, QxAbstractMessageLogger&, QxExportOptions const& options,
              QxHeaderInfo& header, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
              GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps,
              GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker)
{
    double tolerance = 0.0;
    FindTolerance(options, header, trimmedSurfaces, breps, instances, 1e-5, tolerance);
    // Two lists with different ownership: made holds the B-reps created here, which the guard
    // deletes, while all also takes the host's B-reps and deletes nothing. Adding a host's B-rep
    // to made would destroy it on return.
    GkTA<GkBrep*> made(0, nullptr, 0);
    my_MadeBreps madeGuard(made);
    GkTA<GkBrep*> all(0, nullptr, 0);
    long status = 1000;
    if (surfaces && surfaces->GetSize()) {
        // The context of the first surface serves for all copies and new B-reps. The size test
        // above makes entry 0 exist, but the entries themselves must not be null.
        GkContext const& context = *(*surfaces)[0]->GetContext();
        for (unsigned long i = 0; i < surfaces->GetSize(); ++i) {
            GkSurface const* surface = (*surfaces)[i];
            GkSurface* copy = nullptr;
            // The face is built on a copy, because the B-rep deletes its surface with itself and
            // the original belongs to the host.
            status = surface->Copy(context, copy);
            if (status != 1000) {
                delete copy;
                return my_Trace(status, __LINE__);
            }
            GkBrep* brep = new (context) GkBrep;
            if (!brep) {
                delete copy;
                return my_Trace(1002, __LINE__);
            }
            // Added before the face is made, so that each return from here on leaves the B-rep to
            // the guard.
            made.Add(brep);
            GkFace* face = nullptr;
            status = brep->CreateFaceFromSurface(copy, surface->GetNaturalUVDomain(), face);
            if (status != 1000) {
                // After a failure the copy has one of two owners. If the B-rep already has a face,
                // the copy goes with the B-rep; if it has none, or cannot list its faces, the copy
                // is deleted here.
                GkTA<GkFace*> faces(context);
                if (brep->GetFaces(faces) != 1000 || faces.GetSize() == 0)
                    delete copy;
                // 1001 from the face construction is answered as 2202; other codes pass unchanged.
                return my_Trace(status == 1001 ? 2202 : status, __LINE__);
            }
            GkTA<GkAttribute*> attributes(context);
            surface->GetAttributes(attributes);
            for (unsigned long a = 0; a < attributes.GetSize(); ++a)
                brep->AddAttribute(attributes[a]);
            all.Add(brep);
        }
    }
    // Surfaces come first and the host's B-reps after them: two surfaces and three B-reps give
    // entries 0 to 1 and 2 to 4.
    if (breps)
        all.Append(*breps);
    QxSatFile file;
    // The exporter drives the creator and the creator fills file, so the three must be declared in
    // this order and stay alive until the export is done.
    QxSpxSatCreator creator(file, tolerance, options);
    creator.SetStandardOptions(options);
    QxKalyxViaSpxExporter exporter(creator, options, true);
    // The place of the surfaces is null because they are already in all; passing them again would
    // export them twice.
    long const exported =
        QxKalyxExport(exporter, fileName, header, points, curves, nullptr, trimmedSurfaces, &all, instances, tracker);
    if (exported != 1000) {
        my_Trace(exported, __LINE__);
        // 2352 does not stop the write: what was converted still goes to the output, and the code
        // is answered at the end. Any other failure returns before the output is opened.
        if (exported != 2352)
            return exported;
    }
    QxSatStandardASCIIOutput output;
    status = output.Open(QxStdString(fileName ? fileName : ""), options);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    status = file.Write(output);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    // Reached only when opening and writing succeeded; a failure of either is answered in place of
    // 2352.
    if (exported == 2352)
        return my_Trace(2352, __LINE__);
    return 1000;
}

} // namespace

// Exhausted memory stays inside the library, as in the readers: the write
// answers 1002. Before the output is opened nothing is touched; after it,
// what was written stays as after any other failed write.
long QxKalyxSatWrite(char const* fileName, QxAbstractMessageLogger& logger, QxExportOptions const& options,
                     QxHeaderInfo& header, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                     GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps,
                     GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker)
{
    // When memory runs out, unwinding my_Write runs its guard, so the B-reps made for loose
    // surfaces are deleted before 1002 is answered.
    try {
        return my_Write(fileName, logger, options, header, points, curves, surfaces, trimmedSurfaces, breps,
                        instances, tracker);
    } catch (std::bad_alloc const&) {
        return my_Trace(1002, __LINE__);
    }
}
