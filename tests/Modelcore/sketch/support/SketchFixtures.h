/*
 * SketchTest owns a context and a sketch executive allocated in it, and its helpers allocate
 * points and curves through that executive. EventLog is separate: it keeps the events in the order
 * they arrive and counts them by kind.
 */
#ifndef SKETCHFIXTURES_H
#define SKETCHFIXTURES_H

// A sketch in its own context, with helpers that place points and curves the
// way a host does, and a callback that records every point event.

#include "GkContext.h"
#include "GkSketch.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// Only the pointer is kept, so an entry does not keep its point alive.
struct SketchEvent {
    long event;
    GkSketchPoint* point;
};

class EventLog : public GkSketchCallback {
public:
    long SketchPointEvent(long event, GkSketchExecutive*, GkSketchPoint* point, long zero) override
    {
        EXPECT_EQ(0, zero);
        events.push_back({event, point});
        return 1000;
    }
    int Count(long event) const
    {
        int n = 0;
        for (auto const& e : events)
            n += e.event == event;
        return n;
    }
    std::vector<SketchEvent> events;
};

class SketchTest : public ::testing::Test {
public:
    SketchTest() : context(1000, 200, 200, 200) { exec = new (context) GkSketchExecutive(&context); }
    // The members are destroyed after this body, so the context is still there while the executive
    // is deleted.
    ~SketchTest() override { delete exec; }

    GkSketchPoint* Point(double x, double y, double z = 0.0)
    {
        GkSketchPoint* p = new (exec) GkSketchPoint(exec);
        p->SetPointSimple(GkVector3d(x, y, z));
        return p;
    }
    // The points are added in list order, which sets start and end. No geometry is built here; a
    // test calls UpdateCurve when it wants some.
    GkSketchCurve* Curve(GkSketchCurveType type, std::initializer_list<GkSketchPoint*> points,
                         GkSKCClassType classType = GK_SKC_NORMAL)
    {
        GkSketchCurve* c = new (exec) GkSketchCurve(type, classType, exec);
        for (GkSketchPoint* p : points)
            c->AddSketchPoint(p);
        return c;
    }
    unsigned long Curves() const
    {
        GkTA<GkSketchCurve*> all(0, nullptr, 0);
        exec->GetSketchCurves(all, 0);
        return all.GetSize();
    }
    unsigned long Points() const
    {
        GkTA<GkSketchPoint*> all(0, nullptr, 0);
        exec->GetSketchPoints(all, 0);
        return all.GetSize();
    }

    GkContext context;
    GkSketchExecutive* exec;
};

inline void ExpectNear(const GkVector3d& expected, const GkVector3d& actual, double tolerance = 1e-9,
                       const std::string& note = std::string())
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << note;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << note;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << note;
}

#endif
