// A box whose first side face runs out of memory as it is made: the sweep and
// the face maker unwind from inside the face making. What they set for the
// span of their call must be set back, and the B-rep must still delete
// cleanly, with nothing the sweep made left behind.

#include "support/GkSolidMeasure.h"

#include "../../../Modelcore/src/GkBrepOps.h"

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkPrimitiveCreation.h"
#include "GkTopology.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// Runs out of memory, once, where the n-th vertex is announced.
class VertexShortBrep : public GkBrep {
public:
    explicit VertexShortBrep(int n) : left(n) {}
    int left;

    void Notify(GkNotifyOperation operation, void* first, void* second) override
    {
        if (operation == GK_NOTIFY_CREATE && left > 0 && first &&
            static_cast<GkTopology*>(first)->IsKindOf(GK_TYPE_VERTEX) && --left == 0)
            throw std::bad_alloc();
        GkBrep::Notify(operation, first, second);
    }
};

// Runs out of memory, once, where the first face is announced.
class FaceShortBrep : public GkBrep {
public:
    int armed = 1;

    void Notify(GkNotifyOperation operation, void* first, void* second) override
    {
        if (operation == GK_NOTIFY_CREATE && armed && first &&
            static_cast<GkTopology*>(first)->IsKindOf(GK_TYPE_FACE)) {
            armed = 0;
            throw std::bad_alloc();
        }
        GkBrep::Notify(operation, first, second);
    }
};

} // namespace

TEST(BrepFaceUnwound, ABoxUnwoundAtItsFirstFaceLeavesTheFaceMakersSettingsAsTheyWere)
{
    GkContext ctx{1000, 200, 200, 200};
    ASSERT_EQ(nullptr, gkbrep_pendingTrimCurves);
    ASSERT_EQ(0, gkbrep_exactTrimCurves);
    FaceShortBrep* brep = new (ctx) FaceShortBrep;
    brep->SetTolerance(1e-6);
    {
        GkPrimitiveCreation maker(brep->GetInfiniteRegion(), 0);
        EXPECT_THROW(maker.CreateBox(1, 2, 3, GkAxis2Placement()), std::bad_alloc);
    }
    EXPECT_EQ(0, brep->armed);
    // The face maker's offer of its curves lived in its frame, and the
    // sweep's exact-trim switch held for its call only.
    EXPECT_EQ(nullptr, gkbrep_pendingTrimCurves);
    EXPECT_EQ(0, gkbrep_exactTrimCurves);
    delete brep;

    // The next box of the thread is the box.
    GkBrep* again = new (ctx) GkBrep;
    again->SetTolerance(1e-6);
    {
        GkPrimitiveCreation maker(again->GetInfiniteRegion(), 0);
        ASSERT_EQ(1000, maker.CreateBox(1, 2, 3, GkAxis2Placement()));
    }
    gktest::SolidMeasure const m = gktest::MeasureSolid(again);
    EXPECT_EQ(1000, again->ValidatePointers());
    EXPECT_EQ(6u, m.faces);
    EXPECT_EQ(0u, m.lamina);
    EXPECT_NEAR(6.0, m.volume, 1e-9);
    EXPECT_NEAR(22.0, m.area, 1e-9);
    delete again;
}

// Every vertex of a box or a cylinder made in turn runs out of memory: the
// sweeps unwind from the vertex, edge or face they were making, with copies
// of curves, UV lines and a surface of a side or cap face not yet taken by
// any edge or face, and the turned profile with the copies of its curves
// not yet taken by its edges. Each is the maker's to give back (the leak
// check of the sanitizer build tells), and the B-rep left behind is valid
// and deletes cleanly.
TEST(BrepFaceUnwound, ASolidUnwoundAtEachVertexLeavesNothingBehind)
{
    struct Case {
        const char* name;
        int corners; // the solid's own vertices: each is announced
    };
    Case const cases[] = {{"box", 8}, {"cylinder", 2}};
    for (Case const& c : cases) {
        GkContext ctx{1000, 200, 200, 200};
        int unwound = 0;
        bool whole = false;
        for (int n = 1; n < 64 && !whole; ++n) {
            VertexShortBrep* brep = new (ctx) VertexShortBrep(n);
            brep->SetTolerance(1e-6);
            bool thrown = false;
            long status = 0;
            try {
                GkPrimitiveCreation maker(brep->GetInfiniteRegion(), 0);
                status = c.name[0] == 'b' ? maker.CreateBox(1, 2, 3, GkAxis2Placement())
                                          : maker.CreateCone(2, 0.5, 0.5, 0, 360, GkAxis2Placement());
            } catch (std::bad_alloc const&) {
                thrown = true;
            }
            if (thrown) {
                ++unwound;
                EXPECT_EQ(1000, brep->ValidatePointers()) << c.name << " vertex " << n;
                EXPECT_EQ(0, gkbrep_exactTrimCurves) << c.name << " vertex " << n;
            } else {
                // Past the last vertex: the solid is whole.
                EXPECT_EQ(1000, status) << c.name;
                EXPECT_EQ(1000, brep->ValidatePointers()) << c.name;
                whole = true;
            }
            delete brep;
        }
        EXPECT_TRUE(whole) << c.name;
        EXPECT_LE(c.corners, unwound) << c.name;
    }
}
