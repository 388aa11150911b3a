// Geometry rebuilt by a trip through the other model: B-reps and curves come
// back in the form an import would have given them.

#include "QxKalyxSpxObject.h"
#include "QxKalyxSpxObjectExportInternal.h"

#include "QxCommon.h"
#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxStdAutoPtr.h"
#include "QxTopology.h"
#include "QxTranslatorGeneric.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"

#include <memory>

// Sends the B-rep out as neutral geometry and reads it straight back, both ways at the same 3D
// tolerance. Since result is cleared before brep is checked, a null brep gives 1006 and a null
// result. On success the caller receives a B-rep built by the importer.
long QxKalyxBrepClean(GkContext const& context, GkBrep const* brep, double tolerance, GkBrep*& result)
{
    result = nullptr;
    if (!brep)
        QXEXPORT_FAIL(1006);
    QxSpxStack workspace;
    QxStdAutoPtr<QxSpxAbstractSolid> solid;
    {
        // No option on: every curve and surface goes out as B-spline geometry.
        QxKalyxToSpxObject exporter(workspace(), tolerance);
        QxSpxAbstractSolid* made = nullptr;
        long const status = exporter.ConvertGkBrep(brep, made);
        // Owned before the status is looked at, so a solid left behind by a failed conversion is
        // still released.
        solid.reset(made);
        if (status != 1000)
            QXEXPORT_FAIL(status);
    }
    QxNullLogger logger;
    QxSpxObjectToKalyx importer(const_cast<GkContext&>(context), logger, nullptr);
    QXEXPORT_CHECK(importer.Set3DTolerance(tolerance));
    QXEXPORT_CHECK(importer.SetUVTolerance(1e-6));
    // The static casts below rely on this number: 9 is read as QxSpxBrep and 10 as QxSpxNMTBrep,
    // while other values end with 1001.
    switch (solid->GetMajorType()) {
    case 9:
        QXEXPORT_CHECK(importer.ConvertBrep(static_cast<QxSpxBrep const*>(solid.get()), result));
        return 1000;
    case 10:
        QXEXPORT_CHECK(importer.ConvertNMTBrep(static_cast<QxSpxNMTBrep const*>(solid.get()), result));
        return 1000;
    default:
        QXEXPORT_FAIL(1001);
    }
}

long QxSpxCurveCleanViaKalyx(QxSpxCurve const* curve, double tolerance, stacks* workspace,
                             QxStdAutoPtr<QxSpxCurve>& result)
{
    if (!curve)
        QXEXPORT_FAIL(1006);
    // Declared ahead of spline so that it is destroyed after it; the spline is made in this
    // context and must not outlive it.
    GkContext context(1000, 200, 200, 200);
    QxNullLogger logger;
    std::unique_ptr<GkBSplineCurve> spline;
    {
        QxSpxObjectToKalyx importer(context, logger, nullptr);
        QXEXPORT_CHECK(importer.Set3DTolerance(tolerance));
        QXEXPORT_CHECK(importer.SetUVTolerance(1e-6));
        GkBSplineCurve* made = nullptr;
        QXEXPORT_CHECK(importer.ConvertCurve(3, curve, made));
        spline.reset(made);
    }
    QxKalyxToSpxObject exporter(workspace, tolerance);
    QxSpxCurve* back = nullptr;
    QXEXPORT_CHECK(exporter.ConvertGkCurve(spline.get(), back));
    result.reset(back);
    return 1000;
}

// Swaps the curves in place, so edges handled before a failure keep their new curves while the
// later ones keep the old. Edges without a curve are skipped.
long QxSpxBrepEdgesCleanViaKalyx(QxSpxAbstractSolid* solid, double tolerance, stacks* workspace)
{
    if (!solid)
        QXEXPORT_FAIL(1006);
    QxSpxSolidComponents& store = solid->GetComponents();
    for (std::uint32_t i = 0; i < store.GetNumberEdges(); ++i) {
        QxSpxSolidEdge* edge = store.GetEdge(i);
        if (!edge || !edge->p_curve)
            continue;
        QxStdAutoPtr<QxSpxCurve> clean;
        QXEXPORT_CHECK(QxSpxCurveCleanViaKalyx(edge->p_curve, tolerance, workspace, clean));
        // Deleted only once the replacement exists; a failed conversion returns above with this
        // edge's curve untouched.
        delete edge->p_curve;
        edge->p_curve = clean.release();
    }
    return 1000;
}
