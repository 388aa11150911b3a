// The tessellator of a B-rep that it must leave untouched.

#include "GkUberTess.h"

#include "GkBrep.h"
#include "GkFace.h"
#include "GkPolygonOutputCallback.h"
#include "gkos_error.h"

#define GK_UBER_REPORT(code) gkos_ErrorMessage((long)(code), "GkUberTess", __LINE__, (unsigned short const*)0)

GkUberTess::GkUberTess(const GkContext& context, GkCurveTessDriver& curveDriver, GkSurfaceTessDriver& surfaceDriver)
    : GkTess(context, curveDriver, surfaceDriver)
{
}

GkUberTess::~GkUberTess() {}

long GkUberTess::Phase2CreateFacePolygonsPoly(GkFace* face, GkPolyFace*)
{
    // The face's own phase 2 reads the B-rep only: the boundary comes from
    // the edge polylines and trim curves the tessellator keeps itself.
    return GkTess::Phase2CreateFacePolygons(face);
}

long GkUberTess::OutputFacePolygonsPoly(GkFace* face, GkPolygonOutputCallback& callback)
{
    const long type = (long)callback.GetOutputType();
    if (type < 7 || type > 10)
        callback.SetCurrentFace(face);
    return OutputFacePolygons(face, callback);
}

long GkUberTess::UberTessellation(const GkBrep* constBrep, int& failed, GkTA<GkFace*>* faceList,
                                  GkPolygonOutputCallback& callback)
{
    failed = 0;
    if (!constBrep) {
        GK_UBER_REPORT(1006);
        return 1006;
    }
    // The B-rep is bound for reading only: it is the caller's, never owned,
    // never written.
    GkBrep* brep = const_cast<GkBrep*>(constBrep);
    if (m_pBrep && m_bOwnsBrep && m_pBrep != brep)
        delete m_pBrep;
    m_pBrep = brep;
    m_bOwnsBrep = 0;
    m_bConstBrep = 1;
    DeleteCaches();
    DeleteEdgeBreaks();
    m_proxyMap.RemoveAll();
    m_proxyPool.ReSet();
    if (m_pVertexMap)
        m_pVertexMap->RemoveAll();

    GkTA<GkFace*> all(0, nullptr, 0);
    if (faceList)
        all.Append(*faceList);
    else
        brep->GetFaces(all);
    GkTA<GkFace*> faces(0, nullptr, 0);
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (all[i] && !all[i]->TestFlag(16384))
            faces.Add(all[i]);

    // Faces are meshed and sent in batches, each batch's caches made first
    // and deleted after, so that no more than a batch of trees lives at once.
    const unsigned long batch = 20;
    for (unsigned long first = 0; first < faces.GetSize(); first += batch) {
        GkTA<GkFace*> group(0, nullptr, 0);
        for (unsigned long i = first; i < faces.GetSize() && i < first + batch; ++i)
            group.Add(faces[i]);
        long status = PrepareFaces(group, failed);
        if (status != 1000) {
            GK_UBER_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < group.GetSize(); ++i) {
            GkFace* face = group[i];
            if (!GetFaceCache(face)) {
                failed = 1;
                continue;
            }
            callback.StartFaceTess(face, face);
            int faceFailed = 0;
            if (Phase2CreateFacePolygonsPoly(face, nullptr) == 1000) {
                OutputFacePolygonsPoly(face, callback);
            } else {
                faceFailed = 1;
                failed = 1;
                gkos_ErrorMessage(1024L, "GkUberTess", __LINE__, "Face Failed to Tessellate");
            }
            callback.EndFaceTess(faceFailed);
            Phase3DeleteFacePolygons(face);
        }
    }
    ResetAuxData();
    return 1000;
}
