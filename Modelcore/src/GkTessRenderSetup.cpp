/*
 * Dumps a brep with its tessellation tolerances to text files, gives a flat disc or ellipse face a
 * point at its centre, and rebuilds a face's tessellation cache from scratch. The three functions
 * share no state; the last two return 1000 for success.
 */
#include "GkTessInternal.h"

#include "GkBrep.h"
#include "GkEdge.h"
#include "GkEllipse.h"
#include "GkFace.h"
#include "GkAxis2Placement.h"
#include "GkCurve.h"
#include "GkObjDelete.h"
#include "GkTArray.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "GkTess.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

void my_write_tess_debug_files(const GkBrep& brep, const GkTessDebugTolerance* tolerances, size_t count)
{
    std::srand((unsigned)std::time(nullptr));
    // One number names both files, so a dump's tolerances and brep can be paired: 7 gives
    // TessTol_007.txt and TessBrep_007.txt.
    long const n = std::rand() % 1024;
    char tolPath[64], brepPath[64];
    std::snprintf(tolPath, sizeof tolPath, "c:/Temp/Fillet/TessTol_%03ld.txt", n);
    std::snprintf(brepPath, sizeof brepPath, "c:/Temp/Fillet/TessBrep_%03ld.txt", n);
    FILE* file = std::fopen(tolPath, "w+");
    // Without the tolerance file the brep is not written either.
    if (!file)
        return;
    std::fprintf(file, "Brep Tessellation Tolerances\n");
    for (size_t i = 0; i < count; ++i)
        std::fprintf(file, " %s = %14.14lf\n", tolerances[i].name, tolerances[i].value);
    std::fclose(file);
    brep.WriteToFile(brepPath, GK_FILE_TEXT, 1);
}

// A face that does not qualify is no error: every early exit returns 1000, even when the curve
// conversion fails, so only MakeVertexLoop can report a failure.
long my_add_disc_centre(const GkContext& context, GkBrep& brep, GkFace* face)
{
    const GkSurface* const surface = face->GetSurface();
    if (!surface || !surface->IsKindOf(GK_TYPE_PLANE))
        return 1000;
    GkTA<GkEdge*> edges(0, nullptr, 0);
    face->GetEdges(edges);
    // One closed edge means the whole boundary is a single curve, with no holes.
    if (edges.GetSize() != 1 || !edges[0]->IsClosed() || !edges[0]->GetCurve())
        return 1000;
    GkCurve* analytic = nullptr;
    long status = edges[0]->GetCurve()->CreateAnalyticCurve(context, edges[0]->GetInterval(), analytic);
    GkObjDelete analyticGuard(analytic);
    // Circles are ellipses too.
    if (status != 1000 || !analytic || !analytic->IsKindOf(14022))
        return 1000;
    GkAxis2Placement placement;
    double xRadius = 0.0, yRadius = 0.0;
    if (static_cast<GkEllipse*>(analytic)->GetCanonical(placement, xRadius, yRadius) != 1000)
        return 1000;
    GkLoop* loop = nullptr;
    GkVertex* vertex = nullptr;
    return brep.MakeVertexLoop(face, placement.GetOrigin(), loop, vertex);
}

long my_set_up_face_again(GkTess& tess, GkFace* face)
{
    // A first try that failed in its tree's build left the face its cache,
    // which would refuse the new one and be tried again as it was.
    tess.Phase3DeleteFacePolygons(face);
    GkExtent2d domain = face->GetUVDomain();
    int natural = 0;
    if (face->FindIfNaturallyTrimmed(domain, natural) == 1000) {
        face->SetIsNaturallyTrimmed(natural);
        // The domain handed to the trimming test is stored back only for a naturally trimmed face.
        if (natural)
            face->SetUVDomain(domain);
    }
    long status = tess.CreateFaceTessCache(face);
    if (status == 1000)
        status = tess.CreateFaceUVSegments(face);
    // Refines until a pass reports no change, three passes at most; changed starts at 1 so that
    // the first one runs.
    for (int pass = 0, changed = 1; status == 1000 && changed && pass < 3; ++pass)
        status = tess.RefineFaceUVSegments(face, changed);
    // A failed retry leaves no half-built cache behind.
    if (status != 1000)
        tess.Phase3DeleteFacePolygons(face);
    return status;
}
