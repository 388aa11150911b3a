// The facade's offset, inset and shell while the heap gives out: whatever the
// run made goes with the exception, and the answer is the facade's failure.
// The box's planes are counted, as are every copy and offset made of them, so
// a B-rep or list of the run left to nobody keeps some alive.

#include "support/GkSolidFixtures.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkInterface.h"
#include "GkPlane.h"
#include "GkTArray.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

namespace {

int s_planesAlive = 0;
int s_planesMade = 0;
int s_armAt = 0;

// Counts its copies alive, and makes the heap give out at the next
// allocation after the chosen one is made.
class CountedPlane : public GkPlane {
public:
    explicit CountedPlane(GkPlane const& other) : GkPlane(other) { ++s_planesAlive; }
    CountedPlane(CountedPlane const& other) : GkPlane(other) { ++s_planesAlive; }
    ~CountedPlane() override { --s_planesAlive; }
    long Copy(GkContext const& context, GkSurface*& copy) const override
    {
        copy = new (context) CountedPlane(*this);
        Made();
        return 1000;
    }
    long CreateOffsetSurface(GkContext const& context, double distance, double tolerance,
                             GkTA<GkSurface*>& results) const override
    {
        long const status = GkPlane::CreateOffsetSurface(context, distance, tolerance, results);
        for (unsigned long i = 0; i < results.GetSize(); ++i) {
            GkSurface* plain = results[i];
            results[i] = new (context) CountedPlane(*static_cast<GkPlane*>(plain));
            delete plain;
        }
        Made();
        return status;
    }

private:
    static void Made()
    {
        if (++s_planesMade == s_armAt)
            gkos_SetAllocationFailures(1);
    }
};

// The box of side 2 at (1, 1, 1) with every face on a counted plane.
GkBrep* CountedBox(GkContext const& context)
{
    GkBrep* brep = gktest::box(context, GkVector3d(1, 1, 1), 2.0);
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkSurface* plain = faces[i]->GetSurface();
        GkSurface* counted = new (context) CountedPlane(*static_cast<GkPlane*>(plain));
        counted->SetOwner(faces[i]);
        faces[i]->SetSurface(counted);
        delete plain;
    }
    return brep;
}

} // namespace

TEST(OffsetExhausted, TheRunTheHeapGivesOutInLeavesNothingAlive)
{
    struct Row {
        char const* name;
        int shell;
        double distance;
    };
    Row const rows[] = {{"inset -0.1", 0, -0.1}, {"offset +0.1", 0, 0.1}, {"shell -0.1 open at a face", 1, -0.1}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        int stopped = 0;
        bool through = false;
        for (int armAt = 1; armAt < 2000 && !through; ++armAt) {
            SCOPED_TRACE(armAt);
            GkContext ctx{1000, 200, 200, 200};
            GkInterfaceCallbacks hooks(&ctx);
            GkInterface facade(hooks);
            s_planesAlive = 0;
            GkBrep* brep = CountedBox(ctx);
            ASSERT_EQ(6, s_planesAlive);
            GkTA<GkFace*> chosen(ctx);
            if (row.shell) {
                GkTA<GkFace*> faces(ctx);
                brep->GetFaces(faces);
                chosen.Add(faces[0]);
            }
            s_planesMade = 0;
            s_armAt = armAt;
            int incomplete = 0;
            GkBrep* result = nullptr;
            long const status =
                facade.OffsetOrShellBrep(ctx, brep, row.shell, 0, 0, 0, row.distance, chosen, 1e-6, incomplete, result, 0);
            gkos_SetAllocationFailures(0);
            through = s_planesMade < armAt;
            s_armAt = 0;
            if (status != 1000) {
                ++stopped;
                EXPECT_EQ(1001, status);
                EXPECT_EQ(nullptr, result);
            }
            delete result;
            // The input stays the caller's unless an offset succeeded.
            if (row.shell || status != 1000)
                delete brep;
            EXPECT_EQ(0, s_planesAlive);
        }
        EXPECT_TRUE(through);
        EXPECT_GT(stopped, 10);
    }
}
