// The offset geometry creation: construction, the offset surfaces of a
// faceuse, and the local operation's answer of given surfaces.

#include "GkOffsetGeometryCreation.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkOffsetExecutive.h"
#include "GkOffsetSurface.h"
#include "GkSurface.h"
#include "gkos_error.h"


namespace {

// RemoveAll drops the pointers without deleting the curves, as my_take_uv_curves relies on too. A
// caller that reuses a record must first release the curves it still holds there.
void my_empty_ssi(GkSSIData& ssiData)
{
    ssiData.m_aCurves.RemoveAll();
    ssiData.m_aFirstUVCurves.RemoveAll();
    ssiData.m_aSecondUVCurves.RemoveAll();
    ssiData.m_aCurveTypes.RemoveAll();
    ssiData.m_aParameters.RemoveAll();
}

// The record keeps parameter curves as B-splines; anything else an
// intersection hands back cannot be used there and is dropped.
void my_take_uv_curves(GkTA<GkCurve*>& from, GkTA<GkBSplineCurve*>& to)
{
    // A dropped curve leaves a null in its place, so entry i here still belongs to curve i of the
    // record. With three curves of which the middle one is no B-spline, the result is curve, null,
    // curve.
    for (unsigned long i = 0; i < from.GetSize(); ++i) {
        GkCurve* curve = from[i];
        if (curve && !curve->IsKindOf(GK_TYPE_BSPLINE_CURVE)) {
            delete curve;
            curve = nullptr;
        }
        to.Add(static_cast<GkBSplineCurve*>(curve));
    }
    // The pointers now live in the other list; emptying this one leaves each curve a single owner.
    from.RemoveAll();
}

} // namespace

// Analytics are on by default; the local operation's constructor turns them off again.
GkOffsetGeometryCreation::GkOffsetGeometryCreation(double offsetDistance, double approximationTol)
    : m_dOffsetDistance(offsetDistance), m_dApproximationTol(approximationTol), m_dTangencyTol(0.03490658503988659),
      m_bAddAnalytics(1)
{
}

GkOffsetGeometryCreation::~GkOffsetGeometryCreation() {}

// Builds the offset surfaces of the face's base surface, swaps each for a copy with analytics if
// the flag is set, then may intersect a lone surface with itself. 1000 means success. After a
// failure, whatever is in the two output lists is the caller's to release.
GkStatus GkOffsetGeometryCreation::FaceuseOffset(const GkContext& context, const GkFaceuse* faceuse,
                                                 int skipSelfIntersection, GkTA<GkSurface*>& surfaces,
                                                 GkSSIData& ssiData)
{
    // Both outputs are emptied before the first check, so an early return never leaves results of
    // a previous call in them.
    surfaces.RemoveAll();
    my_empty_ssi(ssiData);
    GkFace* face = faceuse ? faceuse->GetFace() : nullptr;
    GkSurface* base = face ? face->GetSurface() : nullptr;
    if (!base) {
        GK_REPORT(1006);
        return 1006;
    }
    // A faceuse of orientation 2 offsets the other way: a distance of 3 goes to the base surface
    // as -3.
    double const sign = faceuse->GetOrientation() == 2 ? -1.0 : 1.0;
    long status = base->CreateOffsetSurface(context, m_dOffsetDistance * sign, m_dApproximationTol, surfaces);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (m_bAddAnalytics) {
        for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
            GkSurface* element = surfaces[i];
            GkSurface* copy = nullptr;
            // A null entry counts as failure 1006 and ends the loop like a failed copy.
            status = element ? element->CopyAndAddAnalytics(context, copy) : 1006;
            if (status == 1000 && copy && copy->GetType() == GK_TYPE_OFFSET_SURFACE)
                static_cast<GkOffsetSurface*>(copy)->SetAllowExtension(0);
            // The original goes whether or not the copy succeeded, so the slot has to be rewritten
            // on both paths below.
            delete element;
            if (status != 1000) {
                // The slot would otherwise point at the surface just freed;
                // the rest of the list stays the caller's to release.
                delete copy;
                surfaces[i] = nullptr;
                GK_REPORT(status);
                return status;
            }
            surfaces[i] = copy;
        }
    }
    // Only a single surface is tested against itself; with none or several, the record stays empty
    // and the call still succeeds.
    if (!skipSelfIntersection && surfaces.GetSize() == 1 && surfaces[0]) {
        GkSurface const* offset = surfaces[0];
        GkExtent2d const domain = offset->GetNaturalUVDomain();
        int const useEdges[2] = {0, 0};
        double const angle = 0.3490658503988659;
        GkTA<GkCurve*> first(0, nullptr, 0);
        GkTA<GkCurve*> second(0, nullptr, 0);
        status = offset->GlobalSurfaceIntersect(context, domain, *offset, domain, useEdges, &m_dApproximationTol,
                                                &angle, &ssiData.m_aCurves, &first, &second, &ssiData.m_aCurveTypes,
                                                &ssiData.m_aParameters);
        // The parameter curves move into the record before the status is looked at, since curves
        // handed back along with a failure would otherwise be lost with the local lists.
        my_take_uv_curves(first, ssiData.m_aFirstUVCurves);
        my_take_uv_curves(second, ssiData.m_aSecondUVCurves);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// Fits the face's UV domain to its trim curves. If that box leaves the natural domain of the
// face's present surface, the face gets a copy of the given surface instead.
GkStatus GkOffsetGeometryCreation::UpdateFaceSurfaceDomain(GkFace* face, GkSurface* surface)
{
    if (!face || !face->GetSurface()) {
        GK_REPORT(1006);
        return 1006;
    }
    GkExtent2d box;
    if (face->CalculateUVDomainFromTrimCurves(box) != 1000) {
        GK_REPORT(1001);
        return 1001;
    }
    GkExtent2d const natural = face->GetSurface()->GetNaturalUVDomain();
    GkVector2d low = box.GetMin();
    GkVector2d high = box.GetMax();
    GkVector2d const nLow = natural.GetMin();
    GkVector2d const nHigh = natural.GetMax();
    // Bounds within 1e-12 of the natural ones take their exact value. With a natural minimum of 0,
    // -4e-13 becomes 0 while -1e-11 stays, so rounding alone does not make the box stick out and
    // force a new surface.
    if (gkos_Fabs(low.x - nLow.x) < 1e-12)
        low.x = nLow.x;
    if (gkos_Fabs(low.y - nLow.y) < 1e-12)
        low.y = nLow.y;
    if (gkos_Fabs(high.x - nHigh.x) < 1e-12)
        high.x = nHigh.x;
    if (gkos_Fabs(high.y - nHigh.y) < 1e-12)
        high.y = nHigh.y;
    GkExtent2d const snapped(low, high);
    // This is set before the containment test, so the face keeps the snapped box even when a later
    // step fails.
    face->SetUVDomain(snapped);
    if (snapped.IsContainedBy(natural))
        return 1000;
    // The given surface is needed only from here on; null is accepted as long as the box fits.
    if (!surface) {
        GK_REPORT(1006);
        return 1006;
    }
    GkContext const& context = *face->GetBrep()->GetContext();
    GkSurface* copy = nullptr;
    // The brep receives a copy, so the given surface is not tied to the face.
    long status = surface->Copy(context, copy);
    if (status != 1000) {
        delete copy;
        GK_REPORT(status);
        return status;
    }
    if (!copy) {
        GK_REPORT(1006);
        return 1006;
    }
    status = face->GetBrep()->ReplaceSurface(face, copy, 0, nullptr, 0, 1, 1);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The box was measured against the replaced surface, so the new one's whole natural domain
    // takes its place.
    face->SetUVDomain(copy->GetNaturalUVDomain());
    return 1000;
}

// Faces and surfaces are paired by index: surface i answers for face i. The lists are copied but
// not the objects, which must stay alive as long as FaceuseOffset may be called.
GkLocalOperationGeometryCreation::GkLocalOperationGeometryCreation(double distance, double tolerance,
                                                                   GkTA<GkFace*> const& faces,
                                                                   GkTA<GkSurface*> const& surfaces)
    : GkOffsetGeometryCreation(distance, tolerance), m_aFaces(0, nullptr, 0), m_aSurfaces(0, nullptr, 0)
{
    m_aFaces.Append(faces);
    m_aSurfaces.Append(surfaces);
    // The base constructor has already set this to 1. With 0, the inherited EdgeuseOffset returns
    // the surface it built without making an analytic copy.
    m_bAddAnalytics = 0;
}

GkLocalOperationGeometryCreation::~GkLocalOperationGeometryCreation() {}

// Looks the offset up instead of computing it: neither the distance nor the self-intersection flag
// is used, and the record comes back empty.
GkStatus GkLocalOperationGeometryCreation::FaceuseOffset(const GkContext& context, const GkFaceuse* faceuse, int,
                                                         GkTA<GkSurface*>& surfaces, GkSSIData& ssiData)
{
    surfaces.RemoveAll();
    my_empty_ssi(ssiData);
    GkFace* const face = faceuse ? faceuse->GetFace() : nullptr;
    unsigned long index = 0;
    // The index means something only once the face is found, hence the order of the tests. With
    // three faces and two surfaces, the third face gives index 2, which is not below 2, and the
    // answer is 1001.
    if (!face || !m_aFaces.FindElement(face, index) || index >= m_aSurfaces.GetSize() || !m_aSurfaces[index]) {
        GK_REPORT(1001);
        return 1001;
    }
    // The executive builds a face on what it gets and so owns it; the given
    // surface stays the caller's, and a face asked for twice gets two
    // surfaces of its own.
    GkSurface* copy = nullptr;
    long const status = m_aSurfaces[index]->Copy(context, copy);
    if (status != 1000 || !copy) {
        delete copy;
        // A copy that reports success but yields no surface becomes 1006, so 1000 always comes
        // with one surface in the list.
        long const code = status != 1000 ? status : 1006;
        GK_REPORT(code);
        return code;
    }
    surfaces.Add(copy);
    return 1000;
}
