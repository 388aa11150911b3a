// Planar faces cut out of a plane by a closed profile, the imprint cut short
// by an exhausted heap where the split face's composite is made: the new edge
// already holds its curve and the new face shares its parent's surface, which
// no composite holds yet. The B-rep must still delete cleanly, each curve and
// surface once.

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkTArray.h"
#include "GkTopology.h"
#include "GkVector3d.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// Runs out of memory, once, where a split face's composite would be made.
class CutShortBrep : public GkBrep {
public:
    int armed = 1;

    void Notify(GkNotifyOperation operation, void* first, void* second) override
    {
        if (operation == GK_NOTIFY_SPLIT && armed && first &&
            static_cast<GkTopology*>(first)->IsKindOf(GK_TYPE_FACE)) {
            armed = 0;
            throw std::bad_alloc();
        }
        GkBrep::Notify(operation, first, second);
    }
};

} // namespace

TEST(BrepCutShort, AnImprintUnwoundAtTheSplitLeavesCurvesAndSurfaceOwnedOnce)
{
    GkContext ctx{1000, 200, 200, 200};
    CutShortBrep* brep = new (ctx) CutShortBrep;
    brep->SetTolerance(1e-6);
    GkVector3d const corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    GkTA<GkCurve*> curves(ctx);
    for (int i = 0; i < 4; ++i) {
        GkBSplineCurve* side = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, corners[i], corners[(i + 1) % 4], side, 0));
        curves.Add(side);
    }
    GkTA<GkFace*> faces(ctx);
    EXPECT_THROW(brep->CreatePlanarFacesWith3DCurves(brep->GetInfiniteRegion(), curves, 1e-6, faces),
                 std::bad_alloc);
    EXPECT_EQ(0, brep->armed);
    // The imprint worked on copies: the profile is still the caller's.
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        EXPECT_EQ(nullptr, curves[i]->GetOwner());
        delete curves[i];
    }
    // The edge made before the split owns its curve's copy, the parent face
    // the plane: the B-rep gives each back once (the sanitizer build tells).
    delete brep;
}
