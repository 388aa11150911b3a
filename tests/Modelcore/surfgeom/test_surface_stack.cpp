// Surfaces made on the stack or by value: their destruction must not look up
// caches through a context they never had.

#include "GkPlane.h"
#include "SurfGeomFixtures.h"

#include <cstring>
#include <new>

using namespace surfgeom;

TEST(SurfaceOnStack, DestroysWithoutAContext)
{
    {
        GkPlane plane(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
        EXPECT_EQ(nullptr, plane.GetContext());
        GkVector3d p;
        EXPECT_EQ(1000, plane.EvaluatePoint(GkVector2d(1, 2), p));
    }
    // The same memory filled with garbage first, as a reused stack frame is.
    alignas(GkPlane) unsigned char raw[sizeof(GkPlane)];
    std::memset(raw, 0xA5, sizeof raw);
    GkPlane* plane = ::new (raw) GkPlane(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
    EXPECT_EQ(nullptr, plane->GetContext());
    plane->~GkPlane();
}

TEST(SurfaceOnStack, HeapSurfacesKeepTheirContextAndCopiesOnTheStackDoNot)
{
    GkContext ctx{1000, 200, 200, 200};
    GkPlane* heap = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
    EXPECT_EQ(&ctx, heap->GetContext());
    {
        GkPlane copy(*heap);
        EXPECT_EQ(nullptr, copy.GetContext());
        copy.OnStack(&ctx);
        EXPECT_EQ(&ctx, copy.GetContext());
    }
    GkBSplineSurface* s = surf_fixtures::Bicubic(ctx);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(&ctx, s->GetContext());
    delete s;
    delete heap;
}
