// Offsets and shells through the facade, and the shell-data file that
// records a request and its result.

#include "GkInterface.h"
#include "GkInterfaceInternal.h"

#include "GkBrep.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkOffsetExecutive.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkTimerCallback.h"
#include "gkos_error.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>


namespace {

// Each of these formats serves both fprintf and fscanf, so changing the wording, field order or
// types alters what can be read back as well as what is written. %ld matches a long and %lf a
// double in both directions. When scanning, the blanks and newlines match any run of white space,
// even none. A file holds the header, then the face lines, then the results block appended after a
// successful operation, and the readers rely on that order.
const char kShellHeader[] = "Total Faces=%ld, DoShelling=%ld, DoExtension=%ld, DoSelfInt=%ld, ShellRadius=%lf\n";
const char kShellFace[] = "    Shell Face[%ld] = %ld\n";
const char kShellResults[] = "\nResults:\nFaces=%ld, Edges=%ld, Vertices=%ld, WireEdges=%ld, LaminaEdges=%ld, "
                             "ManifoldEdges=%ld, Regions=%ld, Shells=%ld\n";

// The fields are long to match the %ld of kShellResults in both directions. They start at zero
// because my_count adds into several of them.
struct my_Counts {
    long faces = 0, edges = 0, vertices = 0, wire = 0, lamina = 0, manifold = 0, regions = 0, shells = 0;
};

// Takes the B-rep's context from the B-rep itself, so brep must not be null; AppendResultToFile
// checks that before calling.
my_Counts my_count(GkBrep* brep)
{
    my_Counts c;
    const GkContext& context = *brep->GetContext();
    GkTA<GkFace*> faces(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkVertex*> vertices(context);
    GkTA<GkRegion*> regions(context);
    brep->GetFaces(faces);
    brep->GetEdges(edges);
    brep->GetVertices(vertices);
    brep->GetRegions(regions);
    c.faces = (long)faces.GetSize();
    c.edges = (long)edges.GetSize();
    c.vertices = (long)vertices.GetSize();
    // The three kinds are tested separately, so an edge for which none of the tests holds is
    // counted in edges alone, and the kinds need not add up to the total.
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        c.wire += edges[i]->IsWire() ? 1 : 0;
        c.lamina += edges[i]->IsLamina() ? 1 : 0;
        c.manifold += edges[i]->IsManifold() ? 1 : 0;
    }
    c.regions = (long)regions.GetSize();
    GkTA<GkShell*> shells(context);
    for (unsigned long i = 0; i < regions.GetSize(); ++i) {
        // Emptied before each region so that GetSize gives that region's shells alone and the sum
        // counts none from an earlier region twice.
        shells.ReSet();
        regions[i]->GetShells(shells);
        c.shells += (long)shells.GetSize();
    }
    return c;
}

// A timer that only ticks: the base leaves destruction to derived hooks.
struct my_FreshTimer : GkTimerCallback {
};

// The debug files' number, drawn afresh each time.
long my_dump_number()
{
    std::srand((unsigned)std::time(nullptr));
    // The result lies in 0 to 1023, so the %03ld in the file names gives three digits up to 999
    // and four above that.
    return std::rand() % 1024;
}

} // namespace

int CShellData::WriteToFile(const char* path) const
{
    FILE* const file = path ? std::fopen(path, "w") : nullptr;
    if (!file)
        return 0;
    std::fprintf(file, kShellHeader, (long)Faces.GetSize(), (long)DoShelling, (long)DoExtension, (long)DoSelfInt,
                 ShellRadius);
    for (unsigned long i = 0; i < Faces.GetSize(); ++i)
        std::fprintf(file, kShellFace, (long)i, (long)Faces[i]);
    return std::fclose(file);
}

// Records faces by their position in the B-rep's own face list, since pointers mean nothing in a
// later run. The file can therefore be replayed only against a B-rep whose GetFaces returns the
// same order. A null brep gives a header with no face lines.
void CShellData::WriteToFile(const char* path, GkBrep* brep, int doShelling, int doExtension, int doSelfInt,
                             double radius, const GkTA<GkFace*>& faces)
{
    FILE* const file = path ? std::fopen(path, "w") : nullptr;
    if (!file)
        return;
    std::fprintf(file, kShellHeader, (long)faces.GetSize(), (long)doShelling, (long)doExtension, (long)doSelfInt,
                 radius);
    if (brep) {
        GkTA<GkFace*> all(*brep->GetContext());
        brep->GetFaces(all);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            unsigned long at = 0;
            // A face that does not belong to the B-rep gets no line, though the header still
            // counts it. With three faces of which the second is foreign, the header says 3 and
            // the lines are numbered 0 and 2. The readers cope because they ignore the bracketed
            // number and stop at the first line that does not match.
            if (all.FindElement(faces[i], at))
                std::fprintf(file, kShellFace, (long)i, (long)at);
        }
    }
    std::fclose(file);
}

// Leaves record untouched when the path is null or the file will not open, so a caller can set it
// to null beforehand and test it afterwards. Otherwise record receives an object made with new,
// which the caller owns.
void CShellData::ReadFromFile(const char* path, CShellData*& record)
{
    FILE* const file = path ? std::fopen(path, "r") : nullptr;
    if (!file)
        return;
    CShellData* const made = new CShellData;
    // The locals start from the new object's defaults, so a header that breaks off part-way keeps
    // the defaults for the fields it did not reach. They are long because %ld needs that, and are
    // narrowed afterwards.
    long count = 0, shelling = made->DoShelling, extension = made->DoExtension, selfInt = made->DoSelfInt;
    double radius = made->ShellRadius;
    if (std::fscanf(file, kShellHeader, &count, &shelling, &extension, &selfInt, &radius) < 1)
        count = 0;
    made->DoShelling = (int32_t)shelling;
    made->DoExtension = (int32_t)extension;
    made->DoSelfInt = (int32_t)selfInt;
    made->ShellRadius = radius;
    made->Faces.ReSet();
    for (long i = 0; i < count; ++i) {
        long position = 0, index = 0;
        if (std::fscanf(file, kShellFace, &position, &index) != 2)
            break; // fewer lines than the header says
        // The index is stored unchecked because no B-rep is at hand here; ProcessShellData drops
        // those beyond the face list.
        made->Faces.Add((unsigned long)index);
    }
    std::fclose(file);
    record = made;
}

// Reads a request and, if present, its recorded result, turning face indices back into pointers of
// brep. All the reference arguments keep their incoming values if the file cannot be opened, so
// the caller must set its defaults first.
void CShellData::ReadFromFile(const char* path, GkBrep* brep, int& doShelling, int& doExtension, int& doSelfInt,
                              double& radius, GkTA<GkFace*>& faces, unsigned long& faceCount,
                              unsigned long& edgeCount, unsigned long& vertexCount, unsigned long& wireEdgeCount,
                              unsigned long& laminaEdgeCount, unsigned long& manifoldEdgeCount,
                              unsigned long& regionCount, unsigned long& shellCount)
{
    FILE* const file = path ? std::fopen(path, "r") : nullptr;
    if (!file)
        return;
    long count = 0, shelling = doShelling, extension = doExtension, selfInt = doSelfInt;
    if (std::fscanf(file, kShellHeader, &count, &shelling, &extension, &selfInt, &radius) < 1)
        count = 0;
    doShelling = (int)shelling;
    doExtension = (int)extension;
    doSelfInt = (int)selfInt;
    faces.ReSet();
    // Copied from faces to obtain an array without needing a context from brep, which may be null.
    // The copied elements are then dropped, and with a null brep the list stays empty and no index
    // resolves.
    GkTA<GkFace*> all(faces);
    all.ReSet();
    if (brep)
        brep->GetFaces(all);
    for (long i = 0; i < count; ++i) {
        long position = 0, index = 0;
        // A failed match leaves the first unmatched character unread. If the header says 3 but
        // only two face lines follow, the third scan skips the white space, stops at the R of
        // Results and ends the loop, and the results block can still be read below.
        if (std::fscanf(file, kShellFace, &position, &index) != 2)
            break;
        // The sign is tested before the cast, since a negative long would turn into a huge
        // unsigned value. An index outside the list is skipped and reading goes on.
        if (index >= 0 && (unsigned long)index < all.GetSize())
            faces.Add(all[(unsigned long)index]);
    }
    my_Counts c;
    // The counts are handed over only when all eight were read, so the caller gets a full set or
    // keeps its own values.
    if (std::fscanf(file, kShellResults, &c.faces, &c.edges, &c.vertices, &c.wire, &c.lamina, &c.manifold,
                    &c.regions, &c.shells) == 8) {
        faceCount = (unsigned long)c.faces;
        edgeCount = (unsigned long)c.edges;
        vertexCount = (unsigned long)c.vertices;
        wireEdgeCount = (unsigned long)c.wire;
        laminaEdgeCount = (unsigned long)c.lamina;
        manifoldEdgeCount = (unsigned long)c.manifold;
        regionCount = (unsigned long)c.regions;
        shellCount = (unsigned long)c.shells;
    }
    std::fclose(file);
}

// Opens in append mode so that the request written earlier under the same path is kept and the
// results follow it.
void CShellData::AppendResultToFile(const char* path, GkBrep* brep)
{
    if (!brep)
        return;
    FILE* const file = path ? std::fopen(path, "a") : nullptr;
    if (!file)
        return;
    my_Counts const c = my_count(brep);
    std::fprintf(file, kShellResults, c.faces, c.edges, c.vertices, c.wire, c.lamina, c.manifold, c.regions,
                 c.shells);
    std::fclose(file);
}

// Chooses between shelling and plain offsetting and hands the work to GkOffsetExecutive. The
// unnamed int is the self-intersection flag the callers pass; it has no effect here. Returns 1000
// on success; result is assigned only then, so on failure it keeps the caller's value.
long GkInterface::OffsetOrShellBrep(const GkContext& context, GkBrep* brep, int doShelling, int doExtension, int,
                                    int offsetOnly, double distance, const GkTA<GkFace*>& faces, double tolerance,
                                    int& incomplete, GkBrep*& result, int debug)
{
    try {
        char shellPath[64] = "";
        // The dump comes before any orienting, so it shows the B-rep as it was passed in. One
        // number names both files: 7 gives ShellBrep_007.gkb and ShellData_007.txt, which keeps
        // the pair together.
        if (debug && brep) {
            long const n = my_dump_number();
            char brepPath[64];
            std::snprintf(brepPath, sizeof brepPath, "c:/Temp/Shell/ShellBrep_%03ld.gkb", n);
            std::snprintf(shellPath, sizeof shellPath, "c:/Temp/Shell/ShellData_%03ld.txt", n);
            brep->WriteToFile(brepPath, GK_FILE_TEXT, 1);
            CShellData::WriteToFile(shellPath, brep, doShelling, doExtension, 0, distance, faces);
        }
        incomplete = 0;
        if (!brep) {
            GK_INTERFACE_REPORT(1006);
            return 1006;
        }
        // Merging is the opposite of extension: doExtension 0 asks for merged results, any other
        // value does not.
        int const mergeResults = doExtension == 0 ? 1 : 0;
        int createSolid = 0;
        // An input that is not a manifold solid is oriented first and must be made solid, which
        // sends it to ShellBrep even if doShelling is 0. A solid with no faces given has nothing
        // to open, so its shelling flag is cleared and, unless offsetOnly is set, it goes to
        // OffsetBrep.
        if (!brep->IsManifoldSolid()) {
            createSolid = 1;
            my_FreshTimer timer;
            int uncertain = 0;
            brep->OrientTrimmedSurfaces(1, uncertain, 0, timer);
        } else if (faces.GetSize() == 0) {
            doShelling = 0;
        }
        GkBrep* made = nullptr;
        long status = 1000;
        if (doShelling || offsetOnly || createSolid)
            status = GkOffsetExecutive::ShellBrep(context, brep, distance, doExtension, mergeResults, createSolid,
                                                  offsetOnly, faces, tolerance, made);
        else
            status = GkOffsetExecutive::OffsetBrep(context, brep, distance, doExtension, mergeResults, tolerance,
                                                   made);
        // A B-rep returned together with an error code counts as a partial result: the caller gets
        // 1000 and must look at incomplete to tell it from a full one.
        if (made && status != 1000) {
            incomplete = 1;
            status = 1000;
        }
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        result = made;
        if (debug && shellPath[0])
            CShellData::AppendResultToFile(shellPath, made);
        return 1000;
    } catch (...) {
        gkinterface_TellUser(m_rCallbacks, "Unable to complete Shell/Offset Operation");
        return 1001;
    }
}

// Runs a recorded request whose faces are indices into brep's face list. Every failure comes back
// as 1001, whatever code the facade gave. The incomplete flag stays local, so a partial result
// also returns 1000.
long GkInterface::ProcessShellData(const GkContext& context, GkBrep* brep, CShellData& request, GkBrep*& result,
                                   int debug)
{
    if (!brep)
        return 1001;
    if (debug) {
        long const n = my_dump_number();
        char brepPath[64], shellPath[64];
        std::snprintf(brepPath, sizeof brepPath, "c:/Temp/Shell/ShellBrep_%03ld.gkb", n);
        std::snprintf(shellPath, sizeof shellPath, "c:/Temp/Shell/ShellData_%03ld.txt", n);
        brep->WriteToFile(brepPath, GK_FILE_TEXT, 1);
        request.WriteToFile(shellPath);
    }
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    GkTA<GkFace*> all(context), faces(context);
    brep->GetFaces(all);
    for (unsigned long i = 0; i < request.Faces.GetSize(); ++i)
        if (request.Faces[i] < all.GetSize())
            faces.Add(all[request.Faces[i]]);
    int incomplete = 0;
    // The last argument turns debug off, because this method has already written its own dump. The
    // tolerance is ten times the B-rep's own: 0.001 becomes 0.01.
    long const status =
        facade.OffsetOrShellBrep(context, brep, request.DoShelling, request.DoExtension, request.DoSelfInt, 0,
                                 request.ShellRadius, faces, 10.0 * brep->GetTolerance(), incomplete, result, 0);
    return status == 1000 ? 1000 : 1001;
}

// Replays a saved B-rep and request, then checks the outcome against the recorded counts. The
// B-rep has to be read first, since the face indices are resolved against it.
long my_process_shell_file(const GkContext& context, const char* brepPath, const char* shellDataPath,
                           GkBrep*& result)
{
    GkBrep* const brep = new (context) GkBrep();
    long status = brep->ReadFromFile(context, brepPath, GK_FILE_TEXT, 1);
    if (status != 1000) {
        delete brep;
        GK_INTERFACE_REPORT(status);
        return status;
    }
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    unsigned long counts[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // These values stand if the shell-data file cannot be opened or its header ends early.
    int shelling = 1, extension = 1, selfInt = 0;
    double radius = 1.0;
    GkTA<GkFace*> faces(context);
    CShellData::ReadFromFile(shellDataPath, brep, shelling, extension, selfInt, radius, faces, counts[0], counts[1],
                             counts[2], counts[3], counts[4], counts[5], counts[6], counts[7]);
    int incomplete = 0;
    double const tolerance = 10.0 * brep->GetTolerance();
    status = facade.OffsetOrShellBrep(context, brep, shelling, extension, selfInt, 0, radius, faces, tolerance,
                                      incomplete, result, 0);
    if (status != 1000) {
        // The executive did not take the B-rep over.
        delete brep;
        return 1001;
    }
    // A success status with a null result is turned into 1001. If the counts disagree, the status
    // is returned but result stays set, so the caller may hold a B-rep even after a failure.
    status = result ? result->ValidateCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5],
                                             counts[6], counts[7])
                    : 1001;
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    return 1000;
}
