// The kernel's IGES reader: the fixed 80-column lines, field and parameter
// scanning, the entities it turns into curves, surfaces, bounded surfaces
// and colours, and what it refuses.

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurveBoundedSurface.h"
#include "GkIgesReader.h"
#include "IgesFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using igesfixtures::Entity;

class IgesReader : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    ReportCapture capture;

    long Read(GkIgesReader& reader, const std::string& text)
    {
        std::istringstream in(text, std::ios::in | std::ios::binary);
        long const status = reader.ReadLines(in);
        if (status == 1000)
            reader.ParseLines();
        return status;
    }
};

TEST_F(IgesReader, LineEndsAndColumnEighty)
{
    const std::vector<Entity> part = {igesfixtures::Cubic()};
    struct Case {
        std::string text;
        long status;
        unsigned long curves;
    } cases[] = {
        {igesfixtures::File(part, "\n"), 1000, 1},
        {igesfixtures::File(part, "\r\n"), 1000, 1},
        {igesfixtures::File(part, " \n"), 1000, 1},
        {igesfixtures::File(part, "x\n"), 1001, 0},
    };
    for (const Case& c : cases) {
        GkIgesReader reader(ctx);
        EXPECT_EQ(c.status, Read(reader, c.text));
        GkTA<GkCurve*> curves(ctx);
        EXPECT_EQ(1000, reader.GetCurves(curves, 0, 0));
        EXPECT_EQ(c.curves, curves.GetSize());
    }
}

TEST_F(IgesReader, FortranRealsAndFields)
{
    GkIgesReader reader(ctx);
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"1.0D2,", 100.0}, {"1.0E2,", 100.0}, {"-2.5d-1 ", -0.25}, {"  7.5;", 7.5}};
    for (const Case& c : cases) {
        char line[82] = {0};
        snprintf(line, sizeof line, "%s", c.text);
        EXPECT_DOUBLE_EQ(c.value, reader.GetDoubleFromColumn(line, 0)) << c.text;
    }
    char line[82] = "     126      -3";
    EXPECT_EQ(126, reader.GetNumFromColumn(line, 0));
    EXPECT_EQ(-3, reader.GetNumFromColumn(line, 8));
    EXPECT_EQ('1', reader.GetCharFromColumn(line, 5));
}

// The cubic's record runs over two parameter lines; its knots fold into two
// distinct values of multiplicity 4, and with PROP3 = 1 its weights are not read.
TEST_F(IgesReader, CubicCurve)
{
    GkIgesReader reader(ctx);
    ASSERT_EQ(1000, Read(reader, igesfixtures::File({igesfixtures::Cubic(1, "5,5,5,5")})));
    GkTA<GkCurve*> curves(ctx);
    ASSERT_EQ(1000, reader.GetCurves(curves, 0, 0));
    ASSERT_EQ(1u, curves.GetSize());
    GkBSplineCurve* curve = static_cast<GkBSplineCurve*>(curves[0]);
    EXPECT_EQ(3u, curve->GetDegree());
    EXPECT_EQ(4u, curve->GetNumberControlPoints());
    EXPECT_FALSE(curve->IsRational());
    GkVector3d p;
    ASSERT_EQ(1000, curve->EvaluatePoint(1.0, p));
    EXPECT_NEAR(0.0, (p - GkVector3d(3, 0, 0)).Length(), 1e-12);
    EXPECT_NE(std::string::npos, capture.Text().find("# Curves = 1, # Composite Curves = 0"));
}

TEST_F(IgesReader, SurfaceFormsAndColour)
{
    std::vector<Entity> part = {{314, 0, 0, "314,100.,50.,0.;"}, igesfixtures::Patch(6, -1), igesfixtures::Patch(9),
                                igesfixtures::Patch(0), {110, 0, 0, "110,0,0,0,1,0,0;"}};
    GkIgesReader reader(ctx);
    ASSERT_EQ(1000, Read(reader, igesfixtures::File(part)));
    GkTA<GkSurface*> surfaces(ctx);
    ASSERT_EQ(1000, reader.GetSurfaces(surfaces, 0));
    ASSERT_EQ(3u, surfaces.GetSize());
    int const forms[3] = {4, 7, 9};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(forms[i], (int)static_cast<GkBSplineSurface*>(surfaces[i])->GetBSplineSurfaceForm());
    GkAttribute* colour = surfaces[0]->FindAttribute(100);
    ASSERT_NE(nullptr, colour);
    EXPECT_EQ(GkVector3d(1.0, 0.5, 0.0), static_cast<GkVector3dAttribute*>(colour)->GetValue());
    EXPECT_EQ(nullptr, surfaces[1]->FindAttribute(100));
}

// A composite takes its member: only the composite counts as unused, and
// handed out as a spline it is the caller's.
TEST_F(IgesReader, CompositeTakesItsMembers)
{
    std::vector<Entity> part = {igesfixtures::Cubic(), {102, 0, 0, "102,1,1;"}};
    GkIgesReader reader(ctx);
    ASSERT_EQ(1000, Read(reader, igesfixtures::File(part)));
    GkTA<GkCurve*> curves(ctx);
    ASSERT_EQ(1000, reader.GetCurves(curves, 0, 0));
    EXPECT_EQ(2u, curves.GetSize());
    ASSERT_EQ(1000, reader.GetCurves(curves, 1, 0));
    ASSERT_EQ(1u, curves.GetSize());
    EXPECT_EQ(14032, curves[0]->GetType());
    ASSERT_EQ(1000, reader.GetCurves(curves, 1, 1));
    ASSERT_EQ(1u, curves.GetSize());
    EXPECT_EQ(14033, curves[0]->GetType());
    delete curves[0];
}

// A bounded surface over a patch and a boundary of four curves; the boundary
// is consumed, so a second bounded surface naming it gets no loop.
TEST_F(IgesReader, BoundedSurfaceTakesItsBoundary)
{
    std::vector<Entity> part = {
        igesfixtures::Patch(0),
        {126, 0, 0, "126,1,1,0,0,1,0,0,0,1,1,1,1,0,0,0,1,0,0,0,1,0,0,1;"},
        {126, 0, 0, "126,1,1,0,0,1,0,0,0,1,1,1,1,0,0,0,1,0,0,0,1,0,0,1;"},
        {141, 0, 0, "141,1,2,1,1,3,1,1,5;"},
        {143, 0, 0, "143,1,1,1,7;"},
        {128, 0, 0, "128,1,1,1,1,0,0,1,0,0,0,0,1,1,0,0,1,1,1,1,1,1,0,0,0,1,0,0,0,1,0,1,1,1,0,1,0,1;"},
        {143, 0, 0, "143,1,11,1,7;"},
    };
    GkIgesReader reader(ctx);
    ASSERT_EQ(1000, Read(reader, igesfixtures::File(part)));
    GkTA<GkCurveBoundedSurface*> bounded(ctx);
    ASSERT_EQ(1000, reader.GetTSurfaces(bounded, 0));
    ASSERT_EQ(2u, bounded.GetSize());
    EXPECT_EQ(1u, bounded[0]->GetModelSpaceLoops()->GetSize());
    EXPECT_EQ(0u, bounded[1]->GetModelSpaceLoops()->GetSize());
    GkTA<GkSurface*> surfaces(ctx);
    ASSERT_EQ(1000, reader.GetSurfaces(surfaces, 1));
    EXPECT_EQ(0u, surfaces.GetSize());
}

// Solids are built one image at a time: a vertex list before the solid of
// the last one is refused.
TEST_F(IgesReader, SecondVertexListBeforeTheSolid)
{
    std::vector<Entity> part = {{502, 1, 0, "502,1,0,0,0;"}, {502, 1, 0, "502,1,1,1,1;"}};
    GkIgesReader reader(ctx);
    ASSERT_EQ(1000, Read(reader, igesfixtures::File(part)));
    EXPECT_EQ(1, capture.Count(1001));
    GkTA<GkBrep*> solids(ctx);
    EXPECT_EQ(1000, reader.GetSolids(solids));
    EXPECT_EQ(0u, solids.GetSize());
}

// Damaged records: counts beyond the file, pointers out of range or to the
// wrong kind, a record that ends early. Each is refused without a leak.
TEST_F(IgesReader, DamagedRecordsMakeNothing)
{
    const std::vector<std::vector<Entity>> files = {
        {{126, 0, 0, "126,900000000,3,0,0,1,0,0,0;"}},
        {{126, 0, 0, "126,3,3,0,0,1,0,0,0;"}},
        {{102, 0, 0, "102,2,77,-5;"}},
        {igesfixtures::Patch(0), {143, 0, 0, "143,1,99,1,1;"}},
        {{141, 0, 0, "141,1,2,1,1,1,1,1,1;"}, {143, 0, 0, "143,1,1,1,1;"}},
        {{504, 1, 0, "504,1,1,1,1,1,2;"}, {510, 1, 0, "510,1,1,1,1;"}},
    };
    for (const auto& part : files) {
        GkIgesReader reader(ctx);
        ASSERT_EQ(1000, Read(reader, igesfixtures::File(part)));
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkCurveBoundedSurface*> bounded(ctx);
        reader.GetCurves(curves, 0, 0);
        reader.GetTSurfaces(bounded, 0);
        EXPECT_EQ(0u, curves.GetSize() + bounded.GetSize());
    }
}

TEST_F(IgesReader, MissingFile)
{
    GkIgesReader reader(ctx);
    EXPECT_EQ(1001, reader.ReadLines("/nonexistent/file.igs"));
    EXPECT_NE(std::string::npos, capture.Text().find("ERROR - unable to open file - /nonexistent/file.igs\n"));
}

} // namespace

namespace {

// The kernel IGES fuzzer's seeds and kept findings: each reads, parses and
// answers every query without a fault.
TEST_F(IgesReader, KeptFuzzInputsReadCleanly)
{
    const std::string dir = std::string(GK_TEST_DATA_DIR) + "/kernel_iges_fuzz";
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        GkIgesReader reader(ctx);
        if (Read(reader, bytes) != 1000)
            continue;
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkSurface*> surfaces(ctx);
        GkTA<GkBrep*> solids(ctx);
        EXPECT_EQ(1000, reader.GetCurves(curves, 0, 0)) << name;
        EXPECT_EQ(1000, reader.GetSurfaces(surfaces, 0)) << name;
        reader.GetSolids(solids);
        for (unsigned long i = 0; i < solids.GetSize(); ++i)
            delete solids[i];
        if (name.rfind("seed-", 0) == 0)
            EXPECT_GT(curves.GetSize() + surfaces.GetSize(), 0u) << name;
    }
}

} // namespace
