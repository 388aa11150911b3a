// The kernel's debug drawing hooks: the drawing state they keep, the view
// volume, the list nesting without graphics, and drawing that reaches neither
// a back end nor the host's callbacks.

#include "gkgfx_extern.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

int s_calls = 0;
void CountLine(double, double, double, double, double, double) { ++s_calls; }
void CountPoint(double, double, double) { ++s_calls; }
void CountPolyline(double*, long) { ++s_calls; }

TEST(GraphicsHooks, StateIsKept)
{
    gkgfx_SetColor(0.2, 0.4, 0.6);
    double r = 0, g = 0, b = 0;
    gkgfx_GetColor(r, g, b);
    EXPECT_EQ(0.2, r);
    EXPECT_EQ(0.4, g);
    EXPECT_EQ(0.6, b);
    gkgfx_SetShadedMode(1);
    EXPECT_EQ(1, gkgfx_GetShadedMode());
    EXPECT_EQ(1, s_bDoShading);
    gkgfx_SetShadedMode(0);
    gkgfx_SetDrawImmediate(1);
    EXPECT_EQ(1, gkgfx_GetDrawImmediate());
    gkgfx_SetDrawImmediate(0);
    gkgfx_SetLineWidth(3.0);
    EXPECT_EQ(1.0, gkgfx_GetLineWidth());
}

TEST(GraphicsHooks, ViewVolumeZooms)
{
    GkVector3d mid, size;
    gkgfx_SetViewVolume(0, 10, 0, 20, 0, 30);
    gkgfx_ZoomBox(0.5, 0.25, 0.5);
    gkgfx_GetViewVolume(mid, size);
    EXPECT_EQ(GkVector3d(5, 5, 0), mid);
    EXPECT_EQ(GkVector3d(5, 10, 15), size);
    gkgfx_ZoomOut();
    gkgfx_GetViewVolume(mid, size);
    EXPECT_EQ(GkVector3d(10, 20, 30), size);
    gkgfx_ZoomIn();
    gkgfx_ZoomIn();
    gkgfx_GetViewVolume(mid, size);
    EXPECT_EQ(GkVector3d(2.5, 5, 7.5), size);
}

TEST(GraphicsHooks, DrawingReachesNothing)
{
    gkgfx_SetDrawLineCallBack(&CountLine);
    gkgfx_SetDrawPointCallBack(&CountPoint);
    gkgfx_SetDrawPolyLineCallBack(&CountPolyline);
    EXPECT_EQ(&CountLine, DrawLineCallBack);
    EXPECT_EQ(&CountPoint, DrawPointCallBack);
    EXPECT_EQ(&CountPolyline, DrawPolyLineCallBack);
    double xyz[6] = {0, 0, 0, 1, 1, 1};
    EXPECT_EQ(0, gkgfx_DrawPoint(1, 2, 3));
    EXPECT_EQ(0, gkgfx_DrawLine(0, 0, 0, 1, 1, 1));
    EXPECT_EQ(0, gkgfx_DrawPolyline(xyz, 2));
    EXPECT_EQ(0, gkgfx_DrawTriangle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), nullptr, nullptr,
                                    nullptr));
    EXPECT_EQ(nullptr, gkgfx_NewNurbsRenderer());
    EXPECT_EQ(0, s_calls);
    gkgfx_SetDrawLineCallBack(nullptr);
    gkgfx_SetDrawPointCallBack(nullptr);
    gkgfx_SetDrawPolyLineCallBack(nullptr);
}

// Without graphics an open list is never counted: the close wraps the count
// round, and the next open brings it back through the limit.
TEST(GraphicsHooks, ListsNestWithoutGraphics)
{
    gkgfx_Open();
    EXPECT_EQ(0u, gkgfx_GetNumOpened());
    gkgfx_Close();
    EXPECT_EQ(ULONG_MAX, gkgfx_GetNumOpened());
    gkgfx_Open();
    EXPECT_EQ(0u, gkgfx_GetNumOpened());
}

// The number of the first six colours that differ from blue, cyan, red,
// green, yellow, magenta.
int WrongColours()
{
    const double expected[6][3] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 1}};
    int wrong = 0;
    for (int i = 0; i < 6; ++i) {
        gkgfx_ChangeColor();
        double r, g, b;
        gkgfx_GetColor(r, g, b);
        wrong += r != expected[i][0] || g != expected[i][1] || b != expected[i][2];
    }
    return wrong;
}

// The colour counter is shared by the whole process and never reset, so the
// sequence is checked in a process of its own.
TEST(GraphicsHooks, ChangeColorStepsThroughSixColours)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(WrongColours()), ::testing::ExitedWithCode(0), "");
}

} // namespace
