#ifndef EXCHANGEFIXTURES_H
#define EXCHANGEFIXTURES_H

// Small kernel objects for the exchange entry tests: one-face B-reps with a
// colour or a blanked mark, attribute look-ups, and the guard the export
// tests start with.

#include "QxKalyxGeneric.h"
#include "QxKalyxSpxObject.h"
#include "QxSpxObject.h"
#include "QxTranslatorGeneric.h"

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qxtest {

// A unit square face at height z, as a one-face B-rep of the given tolerance.
inline GkBrep* SquareFace(GkContext const& context, double z, double tolerance = 1e-5)
{
    GkBSplineSurface* plane = nullptr;
    if (GkBSplineSurface::CreateBilinearSurface(context, GkVector3d(0, 0, z), GkVector3d(1, 0, z),
                                                GkVector3d(0, 1, z), GkVector3d(1, 1, z), plane) != 1000)
        return nullptr;
    GkBrep* brep = new (context) GkBrep;
    GkFace* face = nullptr;
    if (brep->CreateFaceFromSurface(plane, plane->GetNaturalUVDomain(), face) != 1000) {
        delete brep;
        return nullptr;
    }
    brep->SetTolerance(tolerance);
    return brep;
}

inline void Colour(GkAObject* object, GkVector3d const& rgb)
{
    object->AddAttribute(new (*object->GetContext()) GkVector3dAttribute(100, rgb, GK_ATTR_COPY_DELETE));
}

inline void Blank(GkAObject* object)
{
    object->AddAttribute(new (*object->GetContext()) GkLongAttribute(9510, 1, GK_ATTR_COPY_DELETE));
}

inline unsigned long FaceCount(GkBrep const* brep)
{
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    return faces.GetSize();
}

// The colour of the first face, or (-1, -1, -1).
inline GkVector3d FirstFaceColour(GkBrep const* brep)
{
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    if (faces.GetSize() == 0)
        return GkVector3d(-1, -1, -1);
    GkAttribute* a = faces[0]->FindAttribute(100);
    return a ? static_cast<GkVector3dAttribute*>(a)->GetValue() : GkVector3d(-1, -1, -1);
}

// The three format receptacles with the pure questions answered.
template <class Base>
struct Answering : Base {
    bool ShouldMakePoints() const override { return false; }
    bool ShouldMakeCurves() const override { return false; }
    bool ShouldMakeSurfaces() const override { return false; }
    bool ShouldMakeBreps() const override { return true; }
    bool ShouldAllSurfacesBeBreps() const override { return true; }
    bool ShouldAllSolidsBeSolids() const override { return true; }
    bool ShouldMakeComponentsOfFailedTrim() const override { return false; }
    bool ShouldPassExtendedCurves() const override { return false; }
    bool ShouldOverride3DTolerance(double&) const override { return false; }
};

struct RecordingReceptacleTypes {
    Answering<QxKalyxIgesReceptacleInterface> iges;
    Answering<QxKalyxStepReceptacleInterface> step;
    Answering<QxKalyxSatReceptacleInterface> sat;
};

} // namespace qxtest

#endif
