// Silhouette curves of a surface: traced by the silhouette tracer, then, in a
// parallel view, split where they run along the line of sight so that every
// piece projects without a cusp.

#include "GkSurface.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceReport.h"
#include "GkSurfaceSilhouette.h"
#include "GkSurfaceSilhouetteInternal.h"
#include "GkSurfaceSolveInternal.h"

namespace {

// One unit in the last place below 1e-4.
double const kTangentAccuracy = 9.999999999999999e-05;

} // namespace

// Cuts from front to back: for each root t, a trimmed copy takes [a, t] and the curve itself
// shrinks to [t, b]. With a natural interval of [0, 1] and roots 0.3 and 0.7, the copies cover [0,
// 0.3] and [0.3, 0.7], and the curve ends as [0.7, 1].
long gksurfgeom::my_split_along_view(const GkContext& context, const GkVector3d& view, GkTA<GkCurve*>& spaceCurves,
                                     GkTA<GkCurve*>* uvCurves)
{
    GkCurve* spaceBuffer[64];
    GkTA<GkCurve*> spacePieces(64, spaceBuffer, 0);
    spacePieces.SetContext(&context);
    GkCurve* uvBuffer[64];
    GkTA<GkCurve*> uvPieces(64, uvBuffer, 0);
    uvPieces.SetContext(&context);
    long status = 1000;
    // Pieces made so far go to the arrays whatever happens next.
    auto flush = [&]() {
        // Held back until the loop is over, because an earlier append to a shorter uvCurves would
        // put a piece at the index of a later space curve, which would then take it for its
        // partner.
        for (unsigned long k = 0; k < spacePieces.GetSize(); ++k)
            spaceCurves.Add(spacePieces[k]);
        if (uvCurves)
            for (unsigned long k = 0; k < uvPieces.GetSize(); ++k)
                uvCurves->Add(uvPieces[k]);
    };
    unsigned long const count = spaceCurves.GetSize();
    for (unsigned long i = 0; i < count && status == 1000; ++i) {
        GkCurve* traced = spaceCurves[i];
        // Null entries and other curve kinds stay whole; the kind test is also what makes the cast
        // below valid.
        if (!traced || !traced->IsKindOf(14033))
            continue;
        GkBSplineCurve* curve = static_cast<GkBSplineCurve*>(traced);
        GkBSplineCurve* uv = nullptr;
        // Partners are matched by index; a curve without one is split alone.
        if (uvCurves && i < uvCurves->GetSize() && (*uvCurves)[i] && (*uvCurves)[i]->IsKindOf(14033))
            uv = static_cast<GkBSplineCurve*>((*uvCurves)[i]);
        GkExtent1d const natural = curve->GetNaturalInterval();
        double a = natural.GetMin();
        double const b = natural.GetMax();
        GkSolution buffer[32];
        GkSolutionArray solutions(32, buffer);
        status = curve->GlobalPropertyAnalysis(natural, GK_CURVE_PROPERTY_PARALLEL_TANGENT, nullptr, &view,
                                               kTangentAccuracy, solutions);
        if (status != 1000) {
            GKSURF_REPORT(status);
            break;
        }
        for (unsigned long s = 0; s < solutions.GetSize(); ++s) {
            double const t = solutions[s].m_sStart.m_dParameters[0];
            // Drops roots that would leave a sliver at either end. As a is the last cut, it also
            // merges near duplicates: after a cut at 0.5, a root at 0.5000005 is skipped.
            if (t < a + 1e-6 || t > b - 1e-6)
                continue;
            // Copied before the original is trimmed, since both halves come from the same [a, b].
            GkBSplineCurve* head = new (context) GkBSplineCurve(*curve);
            GkExtent1d front(a, t), back(t, b);
            status = head ? head->Trim(front) : 1006;
            if (status == 1000)
                status = curve->Trim(back);
            GkBSplineCurve* uvHead = nullptr;
            if (status == 1000 && uv) {
                // The UV curve is cut at the same t, so the two must share one parametrization.
                uvHead = new (context) GkBSplineCurve(*uv);
                GkExtent1d uvFront(a, t), uvBack(t, b);
                status = uvHead ? uvHead->Trim(uvFront) : 1006;
                if (status == 1000)
                    status = uv->Trim(uvBack);
            }
            // The new heads are in no array yet, so they are deleted here. The break leaves only
            // the root loop; the status then ends the outer one.
            if (status != 1000) {
                delete head;
                delete uvHead;
                GKSURF_REPORT(status);
                break;
            }
            spacePieces.Add(head);
            if (uvHead)
                uvPieces.Add(uvHead);
            a = t;
        }
    }
    flush();
    return status;
}

long GkSurface::CreateSilhouetteCurves(const GkContext& context, const GkExtent2d& domain, const GkVector3d& view,
                                       int perspective, const double* tolerance, const double* angle,
                                       GkTA<GkCurve*>* curves3d, GkTA<GkCurve*>* uvCurves) const
{
    AssertValid();
    if (!curves3d && !uvCurves)
        GKSURF_REPORT_TEXT(1005, "GK_ASSERT");
    if (curves3d)
        curves3d->SetSize(0);
    if (uvCurves)
        uvCurves->SetSize(0);

    GkSurfaceCache* cache = gksolve::gksurf_GetSurfaceCache(this);
    if (!cache) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GkContinuityType continuity;
    {
        // The inner block ends the life of hold before the tracer starts.
        GkCacheCheckOutIn hold(cache);
        continuity = cache->GetSurfaceContinuity(domain);
    }
    if (continuity <= 2) {
        GKSURF_REPORT(1007);
        return 1007;
    }

    GkSurfaceSilhouette tracer(this, domain, perspective, view);
    long status = tracer.DoTrace(context, tolerance, angle, curves3d, uvCurves, nullptr);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    // Cuts are found on the space curves, so a caller asking for UV curves alone gets them
    // unsplit.
    if (perspective || !curves3d)
        return 1000;
    status = gksurfgeom::my_split_along_view(context, tracer.GetView(), *curves3d, uvCurves);
    // On failure the arrays still hold the traced curves and the pieces made so far.
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    return 1000;
}
