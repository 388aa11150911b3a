// Sequences of ordinary operations whose later steps meet what the earlier
// ones left behind.

#include "support/SketchFixtures.h"

#include "GkDatabaseIO.h"

#include <sstream>
#include <string>

namespace {

std::string WriteSketch(GkSketchExecutive* exec, GkFileType type)
{
    std::ostringstream out;
    GkDatabaseIO io(type, &out);
    EXPECT_EQ(1000, exec->WriteToDB(io, 40));
    return out.str();
}

long ReadSketch(GkSketchExecutive* exec, const GkContext& context, const std::string& bytes, GkFileType type)
{
    std::istringstream in(bytes);
    GkDatabaseIO io(type, &in);
    return exec->ReadFromDB(context, 40, io);
}

} // namespace

// The geometry record of a built curve ends with its attribute indices,
// which name a table of the curve's own: the sketch records that follow are
// no attribute table, and where the built curve is the last record nothing
// follows at all.
TEST_F(SketchTest, ASketchEndingWithABuiltCurveReadsBack)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(3, 0);
    GkSketchCurve* line = Curve(GK_SCT_LINE, {a, b});
    ASSERT_EQ(1000, line->UpdateCurve(context));
    GkSketchCurve* spline = Curve(GK_SCT_CONTROL_POINTS, {b, Point(4, 1), Point(5, 0)});
    spline->AddLongValue(2);
    ASSERT_EQ(1000, spline->UpdateCurve(context));
    for (GkFileType type : {GK_FILE_BINARY, GK_FILE_TEXT}) {
        const std::string bytes = WriteSketch(exec, type);
        GkSketchExecutive* copy = new (context) GkSketchExecutive(&context);
        ASSERT_EQ(1000, ReadSketch(copy, context, bytes, type)) << type;
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        copy->GetSketchCurves(curves, 0);
        ASSERT_EQ(2ul, curves.GetSize());
        EXPECT_TRUE(curves[0]->GetCurve());
        EXPECT_TRUE(curves[1]->GetCurve());
        EXPECT_EQ(spline->GetID(), curves[1]->GetID());
        // Read again in place: the same sketch, the same bytes.
        const std::string once = WriteSketch(copy, type);
        ASSERT_EQ(1000, ReadSketch(copy, context, once, type));
        EXPECT_EQ(once, WriteSketch(copy, type));
        delete copy;
    }
}
