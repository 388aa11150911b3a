// A surface rebuilt as a B-spline surface from samples: rows fitted across u,
// columns taken from the rows and fitted across v, the columns skinned.

#include "GkSurface.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkSurfaceReport.h"

namespace {

// Deletes the intermediate curves on every way out.
struct my_curve_list {
    explicit my_curve_list(const GkContext& context) : curves(context) {}
    ~my_curve_list()
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
    }
    GkTA<GkBSplineCurve*> curves;
};

} // namespace

// The two unnamed parameters are ignored. On any return other than 1000 surface is null; on 1000
// it holds a new surface that the caller owns.
long GkSurface::CreateReapproximatingSurface(const GkContext& context, int, int, unsigned long uCount,
                                             unsigned long uSetting, unsigned long vCount, unsigned long vSetting,
                                             GkBSplineSurface*& surface) const
{
    surface = nullptr;
    GkExtent2d const domain = GetNaturalUVDomain();
    // Four sampling steps are taken per requested count, so uCount = 3 gives nu = 12 and 13 points
    // in each row. A zero count is turned away here because i / nv, l / nu and j / uCount below
    // would divide by it.
    unsigned long const nu = 4 * uCount, nv = 4 * vCount;
    if (nu == 0 || nv == 0) {
        GKSURF_REPORT(1007);
        return 1007;
    }
    GkTA<GkVector3d> const noTangents(context);
    my_curve_list rows(context), columns(context);
    GkTA<GkVector3d> points(context);
    long status = 1000;
    for (unsigned long i = 0; i <= nv; ++i) {
        points.SetSize(0);
        double const v = domain.GetMin().y + (double)i / nv * domain.GetSize().y;
        for (unsigned long l = 0; l <= nu; ++l) {
            GkVector3d p;
            status = EvaluatePoint(GkVector2d(domain.GetMin().x + (double)l / nu * domain.GetSize().x, v), p);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            points.Add(p);
        }
        GkBSplineCurve* row = nullptr;
        status = GkBSplineCurve::CreateApproximatingCurve(context, uCount, (GkCurveParameterizationType)2, 3,
                                                          uSetting, points, noTangents, nullptr, row);
        // The curve goes into the list before the status is looked at, so one handed back along
        // with an error is deleted too.
        if (row)
            rows.curves.Add(row);
        if (status != 1000 || !row) {
            // Success without a curve counts as failure and becomes 1006.
            status = status != 1000 ? status : 1006;
            GKSURF_REPORT(status);
            return status;
        }
    }
    // Takes uCount + 1 columns, each with one point from each row. The position is a fraction of
    // the row's own parameter interval, so the rows need not share one; j = 0 and j = uCount land
    // on the row ends.
    for (unsigned long j = 0; j <= uCount; ++j) {
        points.SetSize(0);
        for (unsigned long i = 0; i < rows.curves.GetSize(); ++i) {
            GkVector3d p;
            status = rows.curves[i]->EvaluatePoint(rows.curves[i]->GetNaturalInterval().Evaluate((double)j / uCount),
                                                   p);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            points.Add(p);
        }
        GkBSplineCurve* column = nullptr;
        status = GkBSplineCurve::CreateApproximatingCurve(context, vCount, (GkCurveParameterizationType)2, 3,
                                                          vSetting, points, noTangents, nullptr, column);
        if (column)
            columns.curves.Add(column);
        if (status != 1000 || !column) {
            status = status != 1000 ? status : 1006;
            GKSURF_REPORT(status);
            return status;
        }
    }
    GkBSplineSurface* tangentSurfaces[2] = {nullptr, nullptr};
    status = GkBSplineSurface::CreateSkinnedSurface(context, columns.curves, 1, GK_SURF_PARAM_U, 0.0, nullptr, nullptr,
                                                    0, nullptr, tangentSurfaces, surface, 3);
    if (status != 1000) {
        // Whatever the skinning left behind is deleted and the caller's pointer cleared, so an
        // error never comes with a surface.
        delete surface;
        surface = nullptr;
        GKSURF_REPORT(status);
        return status;
    }
    return 1000;
}
