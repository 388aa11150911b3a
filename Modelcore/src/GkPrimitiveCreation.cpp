// The primitive builder: planar primitives and the box.

#include "GkPrimitiveCreation.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkRegion.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTopologySweep.h"
#include "GkTransSweepGeometry.h"
#include "GkVector3d.h"
#include "GkVertex.h"
#include "gkos_error.h"

#define GKPRIM_FAIL(status)                                                                                        \
    do {                                                                                                           \
        long const gkprim_code = (status);                                                                         \
        GK_REPORT(gkprim_code);                                                                                    \
        return gkprim_code;                                                                                        \
    } while (0)
#define GKPRIM_CHECK(expr)                                                                                         \
    do {                                                                                                           \
        long const gkprim_status = (expr);                                                                         \
        if (gkprim_status != 1000)                                                                                 \
            GKPRIM_FAIL(gkprim_status);                                                                            \
    } while (0)

GkPrimitiveCreation::GkPrimitiveCreation(GkRegion* region, long tagBase) : m_pRegion(region), m_lTag(tagBase) {}

GkPrimitiveCreation::~GkPrimitiveCreation() {}

GkBrep* GkPrimitiveCreation::CreateRectangle(GkContext const& context, double tolerance, double lengthX,
                                             double lengthY, GkAxis2Placement const& placement)
{
    GK_ASSERT(lengthX > tolerance);
    GK_ASSERT(lengthY > tolerance);
    GkVector3d const O = placement.GetOrigin();
    GkVector3d const p10 = O + lengthX * placement.GetXAxis();
    GkVector3d const p01 = O + lengthY * placement.GetYAxis();
    GkVector3d const p11 = p10 + p01 - O;
    GkBSplineSurface* patch = nullptr;
    long status = GkBSplineSurface::CreateBilinearSurface(context, O, p10, p01, p11, patch);
    GkSurface* surface = nullptr;
    if (status == 1000 && !patch)
        status = 1006;
    if (status == 1000)
        status = patch->CopyAndAddAnalytics(context, surface);
    delete patch;
    if (status == 1000 && !surface)
        status = 1006;
    if (status != 1000) {
        delete surface;
        GK_REPORT(status);
        return nullptr;
    }
    GkBrep* brep = new (context) GkBrep;
    if (!brep) {
        delete surface;
        GK_REPORT(1001);
        return nullptr;
    }
    brep->SetTolerance(tolerance);
    GkFace* face = nullptr;
    status = brep->CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), face);
    if (status != 1000) {
        if (!surface->GetOwner())
            delete surface;
        GK_REPORT(status);
    }
    return brep;
}

GkBrep* GkPrimitiveCreation::CreateCircle(GkContext const& context, double tolerance, double radius,
                                          GkAxis2Placement& placement)
{
    GK_ASSERT(radius > tolerance);
    GkBrep* brep = new (context) GkBrep;
    if (!brep) {
        GK_REPORT(1001);
        return nullptr;
    }
    brep->SetTolerance(tolerance);
    GkBSplineCurve* circle = nullptr;
    long status = GkBSplineCurve::CreateCircleSegment(context, 3, placement, radius, 0.0, 360.0,
                                                      GK_NURB_CIRCLE_QUADRATIC, circle);
    if (status != 1000 || !circle) {
        delete circle;
        delete brep;
        GK_REPORT(1001);
        return nullptr;
    }
    GkFace* face = nullptr;
    {
        GkTemporaryChangeValue<int32_t> editing(brep->EditInProgressFlag(), 1);
        GkTA<GkCurve*> curves(context);
        curves.Add(circle);
        status = brep->CreatePlanarFaceWith3DCurves(brep->GetInfiniteRegion(), curves, tolerance, face);
    }
    if (status != 1000 || !face) {
        if (!circle->GetOwner())
            delete circle;
        delete brep;
        GK_REPORT(1001);
        return nullptr;
    }
    return brep;
}

long GkPrimitiveCreation::CreateBox(double lengthX, double lengthY, double lengthZ,
                                    GkAxis2Placement const& placement)
{
    GkBrep* brep = m_pRegion ? m_pRegion->GetBrep() : nullptr;
    if (!brep)
        GKPRIM_FAIL(1006);
    // A negative length runs from the far corner: swept the other way, the
    // solid would come out inside-out.
    GkVector3d origin = placement.GetOrigin();
    GkVector3d const axes[3] = {placement.GetXAxis(), placement.GetYAxis(), placement.GetZAxis()};
    double lengths[3] = {lengthX, lengthY, lengthZ};
    for (int k = 0; k < 3; ++k)
        if (lengths[k] < 0.0) {
            origin = origin + lengths[k] * axes[k];
            lengths[k] = -lengths[k];
        }

    GkShell* shell = nullptr;
    GkVertex* vertex = nullptr;
    GKPRIM_CHECK(brep->MakeShellVertex(m_pRegion, origin, shell, vertex));
    if (!vertex)
        GKPRIM_FAIL(1006);
    GkContext const& context = *brep->GetContext();

    GkTA<GkVertex*> vertices(context);
    vertices.Add(vertex);
    GkEdge* edge = nullptr;
    {
        GkTranslationalSweepGeometry geometry(lengths[0] * axes[0]);
        GkTopologySweep sweep(geometry, 1, 0, 0, 0, 0, 0);
        GKPRIM_CHECK(sweep.DoSweep(brep, m_pRegion, nullptr, nullptr, &vertices, nullptr, nullptr, nullptr));
        edge = sweep.GetToHigher(vertices[0]);
    }
    if (!edge)
        GKPRIM_FAIL(1006);
    GkTA<GkEdge*> edges(context);
    edges.Add(edge);
    GkFace* face = nullptr;
    {
        GkTranslationalSweepGeometry geometry(lengths[1] * axes[1]);
        GkTopologySweep sweep(geometry, 1, 0, 0, 0, 0, 0);
        GKPRIM_CHECK(sweep.DoSweep(brep, m_pRegion, nullptr, &edges, nullptr, nullptr, nullptr, nullptr));
        face = sweep.GetToHigher(edges[0]);
    }
    if (!face)
        GKPRIM_FAIL(1006);
    GkTA<GkFace*> faces(context);
    faces.Add(face);
    {
        GkTranslationalSweepGeometry geometry(lengths[2] * axes[2]);
        GkTopologySweep sweep(geometry, 1, 0, 0, 0, 0, 0);
        if (m_lTag > 0)
            sweep.SetTagging(1, m_lTag);
        GKPRIM_CHECK(sweep.DoSweep(brep, m_pRegion, &faces, nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    return 1000;
}

// ---- profile offsets: not built yet, they answer 1001 ------------------------------

long GkPrimitiveCreation::OffsetProfile(GkContext const&, GkTA<GkCurve*> const&, double, double, unsigned long, int,
                                        int, GkBrep*& result, GkVector3d const&)
{
    result = nullptr;
    GK_REPORT(1001);
    return 1001;
}
