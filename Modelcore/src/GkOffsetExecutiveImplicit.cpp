// Replacing the implicit offset surfaces of a B-rep's faces by explicit
// B-spline surfaces, for the operations that cannot carry an implicit offset
// (a non-uniform scale). All replacements are made before the first face is
// touched, so a failed approximation leaves every face as it was.

#include "GkOffsetExecutive.h"

#include "GkOffsetExecutiveInternal.h"

#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkOffsetSurface.h"
#include "GkSurfaceOffsetter.h"
#include "GkTArray.h"
#include "gkos_error.h"

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkOffsetExecutive"

namespace {

// The explicit stand-in for one offset surface: the offsetter's first
// surface when it is a B-spline surface, none when it is anything else, and
// the base's own offset approximation when the offsetter makes nothing.
long my_replacement(const GkContext& context, const GkOffsetSurface& offset, double tolerance,
                    GkBSplineSurface*& replacement)
{
    replacement = nullptr;
    GkTA<GkSurface*> list(context);
    GkObjsDelete<GkSurface*> listGuard(&list);
    GkSurfaceOffsetter offsetter(&offset);
    long status = offsetter.CreateOffsetWithPolygon(context, tolerance, 3, list);
    if (status != 1000)
        GKOE_FAIL(status);
    if (list.GetSize() > 0) {
        if (list[0] && list[0]->IsKindOf(15002)) {
            replacement = static_cast<GkBSplineSurface*>(list[0]);
            list[0] = nullptr;
        }
        return 1000;
    }
    GkSurface* base = offset.GetExtendedBaseSurface();
    if (!base)
        base = offset.GetBaseSurface();
    if (!base || !base->IsKindOf(15002))
        GKOE_FAIL(1001);
    GkExtent3d box;
    status = base->CalculateBoundingBox(base->GetNaturalUVDomain(), &box, nullptr, nullptr);
    if (status != 1000)
        GKOE_FAIL(status);
    double const diagonal = box.GetSize().Length();
    double const approximation = tolerance > diagonal / 1000.0 ? tolerance : diagonal / 1000.0;
    status = static_cast<GkBSplineSurface*>(base)->ApproximateOffsetSurface(context, offset.GetOffsetDistance(),
                                                                            approximation, replacement);
    if (status != 1000) {
        delete replacement;
        replacement = nullptr;
        GKOE_FAIL(status);
    }
    return 1000;
}

} // namespace

long GkOffsetExecutive::ReplaceImplicitOffsets(GkBrep* brep, double tolerance)
{
    if (!brep || !brep->GetContext())
        GKOE_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    brep->ShrinkGeometry();

    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    GkTA<GkFace*> replaced(context);
    GkTA<GkSurface*> replacements(context);
    GkObjsDelete<GkSurface*> replacementsGuard(&replacements);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkSurface* const surface = faces[i]->GetSurfacePointer();
        if (!surface || surface->GetType() != 15400)
            continue;
        GkBSplineSurface* replacement = nullptr;
        long const status = my_replacement(context, *static_cast<GkOffsetSurface*>(surface), tolerance, replacement);
        if (status != 1000)
            GKOE_FAIL(status);
        if (!replacement)
            continue;
        replaced.Add(faces[i]);
        replacements.Add(replacement);
    }

    for (unsigned long i = 0; i < replaced.GetSize(); ++i) {
        GkFace* const face = replaced[i];
        GkSurface* const surface = replacements[i];
        face->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        face->SetUVDomain(surface->GetNaturalUVDomain());
        // The face takes the surface over whatever the outcome.
        replacements[i] = nullptr;
        long const status = brep->ReplaceSurface(face, surface, 1, nullptr, 0, 1, 1);
        if (status != 1000)
            GKOE_FAIL(status);
        face->Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    }
    return 1000;
}
