#ifndef GKHOLLOWBOX_H
#define GKHOLLOWBOX_H

// The 2-cube centred at (1, 1, 1) less the centred 1-cube, cut through the
// modelling interface: volume 7, area 30, the cavity a void region of its
// own. As the cut leaves them the cavity faces' normals point into the
// material.

#include "support/GkSolidFixtures.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkInterface.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkTArray.h"

namespace gktest {

// The region on a faceuse's side, null without one.
inline GkRegion* RegionOf(GkFaceuse* use)
{
    GkShell* shell = use ? use->GetShell() : nullptr;
    return shell ? shell->GetRegion() : nullptr;
}

struct HollowBox {
    HollowBox()
    {
        GkInterfaceCallbacks hooks(&context);
        GkInterface facade(hooks);
        GkBrep* outer = box(context, GkVector3d(1, 1, 1), 2.0);
        GkBrep* inner = box(context, GkVector3d(1, 1, 1), 1.0);
        CBooleanData request;
        request.Operation = 2;
        GkTA<GkBrep*> pieces(context);
        status = facade.BrepsBoolean(context, outer, inner, request, 0, 0, 0, brep, pieces);
    }
    ~HollowBox() { delete brep; }
    HollowBox(const HollowBox&) = delete;
    HollowBox& operator=(const HollowBox&) = delete;

    // The faces between the solid and the void cavity.
    void CavityFaces(GkTA<GkFace*>& cavity) const
    {
        GkTA<GkFace*> faces(context);
        brep->GetFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkFaceuse* up = faces[i]->GetUpwardFaceuse();
            GkRegion* a = RegionOf(up);
            GkRegion* b = RegionOf(up ? up->GetOtherFaceuse() : nullptr);
            if (a && b && a != brep->GetInfiniteRegion() && b != brep->GetInfiniteRegion())
                cavity.Add(faces[i]);
        }
    }

    GkContext context{1000, 200, 200, 200};
    GkBrep* brep = nullptr;
    long status = 0;
};

} // namespace gktest

#endif
