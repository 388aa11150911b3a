// Tests on the wedge between an edgeuse's face and its radial's face, and on
// the loop corner where a use starts.

#include "GkEdgeuse.h"

#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkSurface.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "gkos_error.h"

#include <cmath>
#include <initializer_list>

// Only reports: control carries on after it, so a caller that has to stop must return the status
// itself.
#define GK_EU_REPORT(code) gkos_ErrorMessage((long)(code), "GkEdgeuse", __LINE__, (unsigned short const*)0)

// Returns 1 when, at five inner points of the edge, each use's binormal lies in the other face's
// tangent plane within the angle; the first point outside ends the test with 0.
int GkEdgeuse::IsTangentSector(double angleTolerance) const
{
    const GkEdgeuse* radial = GetRadial();
    if (!radial || radial == GetMate())
        return 0;
    const GkEdge* edge = GetEdge();
    if (!edge)
        return 0;
    // The cosine of the complement is the sine of the tolerance: 1 degree gives about 0.01745.
    const double c = std::cos((90.0 - angleTolerance) * M_PI / 180.0);
    static const double positions[5] = {0.34, 0.78, 0.55, 0.12, 0.93};
    for (double s : positions) {
        const double t = edge->GetInterval().Evaluate(s);
        GkVector3d p1, b1, n1, p2, b2, n2;
        long status = EvaluateBinormal(t, 0, p1, b1, nullptr, &n1, nullptr);
        if (status != 1000)
            GK_EU_REPORT(status);
        status = radial->EvaluateBinormal(t, 0, p2, b2, nullptr, &n2, nullptr);
        if (status != 1000)
            GK_EU_REPORT(status);
        for (GkVector3d* w : {&n1, &n2, &b1, &b2}) {
            status = w->Unitize();
            if (status != 1000)
                GK_EU_REPORT(status);
        }
        // On unit vectors the dot is the sine of the tilt out of the plane. Its sign is dropped,
        // so faces folded back onto each other pass as well as faces that continue smoothly.
        if (std::fabs(b2.Dot(n1)) > c || std::fabs(b1.Dot(n2)) > c)
            return 0;
    }
    return 1;
}

// Answers 1 or 0, or a status such as 1006 on failure, so compare with 1 instead of testing for
// nonzero. Zero samples give 1.
int GkEdgeuse::IsConvexRadialSector(unsigned long samples, int stepOff) const
{
    const GkEdgeuse* radial = GetRadial();
    const GkEdge* edge = GetEdge();
    if (!radial || !edge) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    const double d = stepOff ? 20.0 * edge->GetTolerance() : 0.0;
    for (unsigned long i = 0; i < samples; ++i) {
        // Keeps off the edge's ends: three samples fall at 0.25, 0.5 and 0.75.
        const double t = edge->GetInterval().Evaluate((double)(i + 1) / (double)(samples + 1));
        GkVector3d p1, b1, n1, p2, b2, n2;
        long status = EvaluateBinormalStepOff(t, d, p1, b1, nullptr, &n1, nullptr, nullptr);
        if (status == 1000)
            status = radial->EvaluateBinormalStepOff(t, d, p2, b2, nullptr, &n2, nullptr, nullptr);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return (int)status;
        }
        // A single sample with neither dot clearly negative decides 0; coplanar faces, with both
        // dots near zero, end here too.
        if (n2.Dot(b1) > -1e-6 && n1.Dot(b2) > -1e-6)
            return 0;
    }
    return 1;
}

// Returns 0 for a corner that runs straight on, 1 or -1 for the side it turns to, or a status on
// failure.
int GkEdgeuse::ClassifyCornerConvexity(double angleTolerance) const
{
    const GkFace* face = GetFace();
    GkSurface* surface = face ? face->GetSurface() : nullptr;
    const GkEdge* edge = GetEdge();
    const GkEdgeuse* previous = GetCWEdgeuse();
    if (!surface || !edge || !previous) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    // Orientation 2 runs against the edge, so its use starts at the interval's maximum.
    const double t0 = GetOrientation() == 2 ? edge->GetInterval().GetMax() : edge->GetInterval().GetMin();
    GkVector3d point, Dc, Ds;
    long status = previous->NormalizedEvaluate(1.0, 1, point, &Dc);
    if (status == 1000)
        status = NormalizedEvaluate(0.0, 1, point, &Ds);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return (int)status;
    }
    Dc.z = Ds.z = 0.0;
    double angle = 0.0;
    if (Dc.AngleBetween(Ds, angle) == 1000 && angle < angleTolerance * M_PI / 180.0)
        return 0;
    status = Dc.Unitize();
    if (status != 1000) {
        GK_EU_REPORT(status);
        return (int)status;
    }
    GkVector3d p, binormal;
    GkVector2d uv;
    status = EvaluateBinormal(t0, 0, p, binormal, nullptr, nullptr, &uv);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return (int)status;
    }
    GkVector2d w2;
    status = surface->DropVectors(uv, 1, 1, 1, &binormal, &w2);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return (int)status;
    }
    GkVector3d w(w2.x, w2.y, 0.0);
    status = w.Unitize();
    if (status != 1000) {
        GK_EU_REPORT(status);
        return (int)status;
    }
    // Arriving along (1, 0) with a binormal of (-1, 0) on the new edge gives -1, hence 1.
    return w.Dot(Dc) > 0.0 ? -1 : 1;
}
