/*
 * Exercises a point classification record without any B-rep around it, covering its starting
 * values, the trip of each value through setter, byte copy and getter, and a merge that fails.
 */
#include "GkContext.h"
#include "GkObject.h"
#include "GkPointClass.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(GkPointClass, NewRecordIsUnknownWithZeroValues)
{
    GkPointClass pc;
    EXPECT_EQ(100, pc.GetPointClass());
    EXPECT_EQ(nullptr, pc.GetObject());
    EXPECT_EQ(0.0, pc.GetDeviation());
    EXPECT_EQ(0.0, pc.GetTParam());
    EXPECT_EQ(0.0, pc.GetUVParam().x);
    EXPECT_EQ(0.0, pc.GetUVParam().y);
}

TEST(GkPointClass, AccessorsRoundTripAndCopyBytewise)
{
    GkObject object;
    GkPointClass pc;
    pc.SetPointClass(103);
    pc.SetObject(&object);
    pc.SetDeviation(0.25);
    pc.SetTParam(-1.5);
    pc.SetUVParam(GkVector2d(2.0, 3.0));

    // Interval arrays move records with block copies.
    GkPointClass copy;
    std::memcpy(static_cast<void*>(&copy), &pc, sizeof pc);
    EXPECT_EQ(103, copy.GetPointClass());
    EXPECT_EQ(&object, copy.GetObject());
    EXPECT_EQ(0.25, copy.GetDeviation());
    EXPECT_EQ(-1.5, copy.GetTParam());
    EXPECT_EQ(2.0, copy.GetUVParam().x);
    EXPECT_EQ(3.0, copy.GetUVParam().y);
}

TEST(GkPointClass, MergeIsRefusedAndLeavesTheRecord)
{
    GkPointClass pc;
    pc.SetPointClass(101);
    ReportCapture capture;
    // Class 101 can merge once a region is set as its object. Here the object is still null, so
    // the call returns 1001, reports it once and leaves the class at 101.
    EXPECT_EQ(1001, pc.Merge(GkVector3d(0, 0, 0), 0.1, nullptr, nullptr));
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_EQ(101, pc.GetPointClass());
}
