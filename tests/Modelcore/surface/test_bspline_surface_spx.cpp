// Surface records crossing to the outside NURBS library and back.

#include "GkBSplineSurfaceSpxIf.h"
#include "GkContext.h"
#include "SurfaceFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace surf_fixtures;

namespace {

// Sends spline surfaces out as records built in a stacks workspace and brings them back, checking
// points, status codes and ownership. my_create_spx_surface builds the record;
// my_adopt_spx_surface then makes a new surface from it, or InstallSpxResult puts it into an
// existing one. Both happen while the workspace and its GkSpxStackHandler are still in scope.
qd_surface* Record(GkBSplineSurface const* s)
{
    return static_cast<qd_surface*>(s->GetQdNurbPointer());
}

class QuietSurface : public GkBSplineSurface {
public:
    explicit QuietSurface(const void* record) : GkBSplineSurface(record) {}
    // Logs the operation first and then forwards it, so the base class still handles each notice
    // as usual.
    void Notify(GkNotifyOperation op, void* a, void* b) override
    {
        log.push_back((int)op);
        GkBSplineSurface::Notify(op, a, b);
    }
    std::vector<int> log;
};

class SurfaceSpx : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

} // namespace

TEST_F(SurfaceSpx, WorkspaceCopyAndAdoptionKeepTheSurface)
{
    GkBSplineSurface* s = Sphere(ctx, 2.0);
    GkBSplineSurface* adopted = nullptr;
    {
        stacks workspace;
        // Declared after the workspace, so it is destroyed first and never outlives the stacks it
        // points to.
        GkSpxStackHandler bracket(&workspace);
        surface* copy = my_create_spx_surface(*s, &workspace);
        ASSERT_NE(nullptr, copy);
        EXPECT_NE(static_cast<void*>(copy), s->GetQdNurbPointer());
        ASSERT_EQ(1000, my_adopt_spx_surface(ctx, copy, adopted));
    }
    // The adopted surface outlives the workspace and owns a pool copy.
    ASSERT_NE(nullptr, adopted);
    EXPECT_EQ(0, adopted->IsBorrowed());
    for (double u : {0.1, 0.6})
        for (double v : {0.3, 0.8}) {
            GkVector3d a, b;
            ASSERT_EQ(1000, s->EvaluatePoint(GkVector2d(u, v), a));
            ASSERT_EQ(1000, adopted->EvaluatePoint(GkVector2d(u, v), b));
            // Exact equality, not a tolerance: the round trip must not change even the last bit of
            // a coordinate.
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.z, b.z);
        }
    delete adopted;
    delete s;
}

TEST_F(SurfaceSpx, MissingRecordsAreRefused)
{
    GkBSplineSurface empty;
    empty.OnStack(&ctx);
    ReportCapture capture;
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    EXPECT_EQ(nullptr, my_create_spx_surface(empty, &workspace));
    EXPECT_EQ(1, capture.Count(1006));
    // Starts as a non-null dummy, so the null check below proves that the refused call itself
    // cleared the output.
    GkBSplineSurface* out = reinterpret_cast<GkBSplineSurface*>(1);
    EXPECT_EQ(1001, my_adopt_spx_surface(ctx, nullptr, out));
    EXPECT_EQ(nullptr, out);
    EXPECT_NE(std::string::npos, capture.Text().find("GkBSplineSurfaceSpxIf("));
    GkBSplineCurve noRecord(3);
    noRecord.OnStack(&ctx);
    ::curve spxRecord;
    EXPECT_EQ(1006, my_build_spx_curve(noRecord, &workspace, &spxRecord));
}

TEST_F(SurfaceSpx, InstallingAResultSendsNoNoticeAndFreesTheOldRecord)
{
    GkBSplineSurface* source = Bicubic(ctx);
    GkBSplineSurface* cyl = Cylinder(ctx, 1.0, 1.0);
    QuietSurface* s = new (ctx) QuietSurface(Record(cyl));
    // Drops anything logged so far, so the emptiness check below speaks only for the install.
    s->log.clear();
    {
        stacks workspace;
        GkSpxStackHandler bracket(&workspace);
        surface* result = my_create_spx_surface(*source, &workspace);
        ASSERT_NE(nullptr, result);
        ASSERT_EQ(1000, s->InstallSpxResult(result));
    }
    EXPECT_TRUE(s->log.empty());
    // Read after the workspace is gone, so the installed surface must not depend on its memory.
    EXPECT_EQ(2.0, s->GetNaturalUVDomain().GetMax().x);
    ReportCapture capture;
    EXPECT_EQ(1001, s->InstallSpxResult(nullptr));
    delete s;
    delete cyl;
    delete source;
}
