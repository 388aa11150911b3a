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
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using igesfixtures::Entity;

// GoogleTest builds a new fixture for each test, so reports captured in one test do not count in
// another. The context is declared first and therefore outlives the capture.
class IgesReader : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    ReportCapture capture;

    // Returns the status of ReadLines alone and parses only when that is 1000. What ParseLines
    // refuses does not show in the result; a test has to look at the captured reports or at what
    // the queries return.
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
    // The four cases differ only in the line ending. A carriage return or a blank before the line
    // feed is accepted, while a letter there makes ReadLines return 1001.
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
        // The query answers 1000 even for the refused text, where nothing was parsed, and simply
        // returns an empty array.
        EXPECT_EQ(1000, reader.GetCurves(curves, 0, 0));
        EXPECT_EQ(c.curves, curves.GetSize());
    }
}

TEST_F(IgesReader, FortranRealsAndFields)
{
    GkIgesReader reader(ctx);
    struct Case {
        // The exponent may be marked D, d or E, leading blanks are skipped, and a comma, a
        // semicolon or a blank ends the number.
        const char* text;
        double value;
    } cases[] = {{"1.0D2,", 100.0}, {"1.0E2,", 100.0}, {"-2.5d-1 ", -0.25}, {"  7.5;", 7.5}};
    for (const Case& c : cases) {
        char line[82] = {0};
        snprintf(line, sizeof line, "%s", c.text);
        EXPECT_DOUBLE_EQ(c.value, reader.GetDoubleFromColumn(line, 0)) << c.text;
    }
    // Two right-justified fields of eight columns: 126 fills columns 5 to 7 and -3 columns 14 and
    // 15. Columns count from 0, so the second field begins at 8 and column 5 holds the '1'.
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
    // Four points of degree 3 need 4 + 3 + 1 = 8 knots, which are the two values of multiplicity
    // 4.
    EXPECT_EQ(4u, curve->GetNumberControlPoints());
    EXPECT_FALSE(curve->IsRational());
    GkVector3d p;
    // An end knot of multiplicity degree + 1 makes the curve end in its last control point, so the
    // value at 1.0 is that point.
    ASSERT_EQ(1000, curve->EvaluatePoint(1.0, p));
    EXPECT_NEAR(0.0, (p - GkVector3d(3, 0, 0)).Length(), 1e-12);
    EXPECT_NE(std::string::npos, capture.Text().find("# Curves = 1, # Composite Curves = 0"));
}

TEST_F(IgesReader, SurfaceFormsAndColour)
{
    // The -1 given to the first patch is a colour pointer: negated, it is directory number 1, the
    // 314 entity at the head of the list. The line entity at the end adds nothing to the surfaces.
    std::vector<Entity> part = {{314, 0, 0, "314,100.,50.,0.;"}, igesfixtures::Patch(6, -1), igesfixtures::Patch(9),
                                igesfixtures::Patch(0), {110, 0, 0, "110,0,0,0,1,0,0;"}};
    GkIgesReader reader(ctx);
    ASSERT_EQ(1000, Read(reader, igesfixtures::File(part)));
    GkTA<GkSurface*> surfaces(ctx);
    ASSERT_EQ(1000, reader.GetSurfaces(surfaces, 0));
    ASSERT_EQ(3u, surfaces.GetSize());
    // The form numbers of the file are translated, not copied: 6 becomes 4, 9 becomes 7 and 0
    // becomes 9. The array keeps the order of the file.
    int const forms[3] = {4, 7, 9};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(forms[i], (int)static_cast<GkBSplineSurface*>(surfaces[i])->GetBSplineSurfaceForm());
    GkAttribute* colour = surfaces[0]->FindAttribute(100);
    ASSERT_NE(nullptr, colour);
    // The file gives colour parts in percent, so 100, 50 and 0 arrive as 1.0, 0.5 and 0.0.
    EXPECT_EQ(GkVector3d(1.0, 0.5, 0.0), static_cast<GkVector3dAttribute*>(colour)->GetValue());
    // A patch without a colour pointer gets no attribute at all, not a default colour.
    EXPECT_EQ(nullptr, surfaces[1]->FindAttribute(100));
}

// A composite takes its member: only the composite counts as unused, and
// handed out as a spline it is the caller's.
TEST_F(IgesReader, CompositeTakesItsMembers)
{
    // Pointers in a record are directory numbers. Each entity takes two directory lines, so the
    // entity at index i has number 2 * i + 1, and the member pointer 1 means the cubic.
    std::vector<Entity> part = {igesfixtures::Cubic(), {102, 0, 0, "102,1,1;"}};
    GkIgesReader reader(ctx);
    ASSERT_EQ(1000, Read(reader, igesfixtures::File(part)));
    GkTA<GkCurve*> curves(ctx);
    ASSERT_EQ(1000, reader.GetCurves(curves, 0, 0));
    EXPECT_EQ(2u, curves.GetSize());
    // With the second argument 1 the cubic drops out, because the composite uses it. With 0,
    // above, both were returned.
    ASSERT_EQ(1000, reader.GetCurves(curves, 1, 0));
    ASSERT_EQ(1u, curves.GetSize());
    EXPECT_EQ(14032, curves[0]->GetType());
    // The last argument changes the kind of object returned: the same composite now comes back
    // with type 14033 where it had 14032.
    ASSERT_EQ(1000, reader.GetCurves(curves, 1, 1));
    ASSERT_EQ(1u, curves.GetSize());
    EXPECT_EQ(14033, curves[0]->GetType());
    // Only this converted curve is deleted here. The curves returned by the two earlier queries
    // are not the test's to free.
    delete curves[0];
}

// A bounded surface over a patch and a boundary of four curves; the boundary
// is consumed, so a second bounded surface naming it gets no loop.
TEST_F(IgesReader, BoundedSurfaceTakesItsBoundary)
{
    // The directory numbers run 1, 3, 5 and so on to 13. The boundary, number 7, lies on patch 1
    // and names curve 3 in model space with curve 5 as its parameter curve. The two bounded
    // surfaces use the patches 1 and 11 and both name boundary 7.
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
    // The second bounded surface is still made, only without a loop, so callers must expect an
    // empty loop array.
    EXPECT_EQ(0u, bounded[1]->GetModelSpaceLoops()->GetSize());
    GkTA<GkSurface*> surfaces(ctx);
    // Restricted to unused surfaces, the query finds none, since each bounded surface has taken
    // its patch.
    ASSERT_EQ(1000, reader.GetSurfaces(surfaces, 1));
    EXPECT_EQ(0u, surfaces.GetSize());
}

// Solids are built one image at a time: a vertex list before the solid of
// the last one is refused.
TEST_F(IgesReader, SecondVertexListBeforeTheSolid)
{
    std::vector<Entity> part = {{502, 1, 0, "502,1,0,0,0;"}, {502, 1, 0, "502,1,1,1,1;"}};
    GkIgesReader reader(ctx);
    // Passes although the second list is refused, because that happens in parsing, after the
    // status was taken. The refusal shows as the single 1001 report counted next.
    ASSERT_EQ(1000, Read(reader, igesfixtures::File(part)));
    EXPECT_EQ(1, capture.Count(1001));
    GkTA<GkBrep*> solids(ctx);
    // No solid entity follows the lists, and that is no error: the status is 1000 and the array is
    // empty.
    EXPECT_EQ(1000, reader.GetSolids(solids));
    EXPECT_EQ(0u, solids.GetSize());
}

// Damaged records: counts beyond the file, pointers out of range or to the
// wrong kind, a record that ends early. Each is refused without a leak.
TEST_F(IgesReader, DamagedRecordsMakeNothing)
{
    // In order: a count of 900 million, a cubic without its knots and points, member pointers 77
    // and -5, a surface pointer 99 with the patch named as its boundary, a boundary that names
    // itself as surface and curves, and an edge list that names itself as curve and vertex list,
    // with a face on top of it.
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
        // The status of the two queries is left open; what counts is that neither returns an
        // object. The intact patch in the fourth file does not disturb the sum, as plain surfaces
        // are not asked for.
        reader.GetCurves(curves, 0, 0);
        reader.GetTSurfaces(bounded, 0);
        EXPECT_EQ(0u, curves.GetSize() + bounded.GetSize());
    }
}

TEST_F(IgesReader, MissingFile)
{
    GkIgesReader reader(ctx);
    EXPECT_EQ(1001, reader.ReadLines("/nonexistent/file.igs"));
    // The report has to name the path, so that a user can tell which file could not be opened.
    EXPECT_NE(std::string::npos, capture.Text().find("ERROR - unable to open file - /nonexistent/file.igs\n"));
}

} // namespace

namespace {

// The kernel IGES fuzzer's seeds and kept findings: each reads, parses and
// answers every query without a fault, and its solids go through validation.
TEST_F(IgesReader, KeptFuzzInputsReadCleanly)
{
    const std::string dir = std::string(GK_TEST_DATA_DIR) + "/kernel_iges_fuzz";
    std::vector<std::string> names;
    // If the directory cannot be opened, names stays empty and the assertion below fails, so
    // missing test data cannot pass as success.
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
        // An input that ReadLines turns away has done its part by being refused without a fault,
        // and there is nothing to query.
        if (Read(reader, bytes) != 1000)
            continue;
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkSurface*> surfaces(ctx);
        GkTA<GkBrep*> solids(ctx);
        EXPECT_EQ(1000, reader.GetCurves(curves, 0, 0)) << name;
        EXPECT_EQ(1000, reader.GetSurfaces(surfaces, 0)) << name;
        // The status is not checked, unlike that of the two queries above. Whatever solids do come
        // back are still validated and freed.
        reader.GetSolids(solids);
        for (unsigned long i = 0; i < solids.GetSize(); ++i) {
            // Run for the walk through the solid's pointers; the result is not compared, since a
            // solid from a damaged input may fail validation.
            solids[i]->ValidatePointers();
            delete solids[i];
        }
        // rfind with start position 0 is a test for the prefix. Names beginning with seed- must
        // yield at least one curve or surface, while other inputs may yield none.
        if (name.rfind("seed-", 0) == 0)
            EXPECT_GT(curves.GetSize() + surfaces.GetSize(), 0u) << name;
    }
}

} // namespace

namespace {

// Seventeen significant digits are enough to read back the same double: 0.1 becomes
// 0.10000000000000001 and 1.0 becomes just 1. The longest result has 24 characters, so 40 is
// ample.
std::string Number(double value)
{
    char text[40];
    snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A cube of the given side at the given corner as a manifold solid B-rep
// object: its curves and planes, then vertex list, edge list, loops, faces,
// shell and solid, all taken from the cube's image.
void AppendCube(GkContext const& ctx, std::vector<Entity>& out, GkVector3d const& centre, double side)
{
    GkBrep* cube = gktest::box(ctx, centre, side);
    GkBrepData* image = new (ctx) GkBrepData(0);
    GkTA<GkAttribute*> table(ctx);
    image->FromBrep(*cube, table);
    // Where this cube starts in the list. It is not 0 for a second cube, and every pointer must
    // count from the start of the whole file.
    int const base = (int)out.size();
    // Turns a list index into a directory number: index 0 gives 1 and index 5 gives 11. The
    // records below may point only at entities whose index is already known, which fixes the order
    // in which they are appended.
    auto de = [](int index) { return 2 * index + 1; };
    // The curves go first and in image order, so curve c of the image sits at base + c. The edge
    // list relies on this.
    for (unsigned long c = 0; c < image->m_p3DCurves->GetSize(); ++c) {
        GkBSplineCurve* curve = static_cast<GkBSplineCurve*>((*image->m_p3DCurves)[c]);
        unsigned long const n = curve->GetNumberControlPoints(), p = curve->GetDegree();
        std::vector<double> knots(n + p + 1);
        // The last index is inclusive: a curve with 2 points of degree 1 has 4 knots, with indices
        // 0 to 3.
        curve->GetKnotsExpert(0, n + p, knots.data());
        // The record holds the highest point index, so 2 points are written as 1, then the degree
        // and four flags. The third flag is 1 for a polynomial curve.
        std::string text = "126," + std::to_string(n - 1) + "," + std::to_string(p) + ",0,0,1,0";
        for (double k : knots)
            text += "," + Number(k);
        // The weights are written even for a polynomial curve, because the fields are found by
        // position; without them the points would be read from the wrong places.
        for (unsigned long i = 0; i < n; ++i)
            text += ",1";
        for (unsigned long i = 0; i < n; ++i) {
            GkVector3d point;
            double weight = 1.0;
            curve->GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, i, point, weight);
            text += "," + Number(point.x) + "," + Number(point.y) + "," + Number(point.z);
        }
        // The parameter range, taken from the first and last knot, and then a unit normal.
        text += "," + Number(knots.front()) + "," + Number(knots.back()) + ",0,0,1;";
        out.push_back({126, 0, 0, text});
    }
    // Index of the first surface; the faces add their surface number to it.
    int const surfaces = (int)out.size();
    for (unsigned long s = 0; s < image->m_pSurfaces->GetSize(); ++s) {
        GkBSplineSurface* surface = static_cast<GkBSplineSurface*>((*image->m_pSurfaces)[s]);
        surface->EnsureNet();
        unsigned long const nu = surface->GetNumberControlPoints(0), nv = surface->GetNumberControlPoints(1);
        unsigned long const pu = surface->GetDegree(0), pv = surface->GetDegree(1);
        std::vector<double> u(nu + pu + 1), v(nv + pv + 1), net(4 * nu * nv);
        surface->GetKnotsExpert(0, 0, nu + pu, u.data());
        surface->GetKnotsExpert(1, 0, nv + pv, v.data());
        // Four doubles per point and 4 * nu per row let the first direction run fastest, the order
        // in which the record lists its points. With nu = 2 the point (1, 1) starts at net[12].
        surface->GetControlPointsExpert(GK_POINT_FORM_EUCLIDEAN_WEIGHT, 0, nu - 1, 0, nv - 1, 4, 4 * nu, net.data());
        std::string text = "128," + std::to_string(nu - 1) + "," + std::to_string(nv - 1) + "," + std::to_string(pu) +
                           "," + std::to_string(pv) + ",0,0,1,0,0";
        for (double k : u)
            text += "," + Number(k);
        for (double k : v)
            text += "," + Number(k);
        for (unsigned long i = 0; i < nu * nv; ++i)
            text += ",1";
        // Takes x, y and z of each group of four and leaves out the weight, for which the loop
        // above has already written 1.
        for (unsigned long i = 0; i < nu * nv; ++i)
            text += "," + Number(net[4 * i]) + "," + Number(net[4 * i + 1]) + "," + Number(net[4 * i + 2]);
        text += "," + Number(u.front()) + "," + Number(u.back()) + "," + Number(v.front()) + "," + Number(v.back()) + ";";
        out.push_back({128, 0, 0, text});
    }
    int const vertexList = (int)out.size();
    std::string vertices = "502," + std::to_string(image->m_pVertices->GetSize());
    for (unsigned long i = 0; i < image->m_pVertices->GetSize(); ++i) {
        GkVector3d const p = (*image->m_pVertices)[i].m_Point;
        vertices += "," + Number(p.x) + "," + Number(p.y) + "," + Number(p.z);
    }
    out.push_back({502, 1, 0, vertices + ";"});
    int const edgeList = (int)out.size();
    std::string edges = "504," + std::to_string(image->m_pEdges->GetSize());
    for (unsigned long e = 0; e < image->m_pEdges->GetSize(); ++e) {
        GkEdgeData const& edge = (*image->m_pEdges)[e];
        // An edge is a curve and two vertices, each given as list pointer and position. Positions
        // count from 1 in the file and from 0 in the image, hence the + 1: an edge from vertex 0
        // to 1 ends in positions 1 and 2.
        edges += "," + std::to_string(de(base + (int)edge.m_ul3DCurve)) + "," + std::to_string(de(vertexList)) + "," +
                 std::to_string(edge.m_ulStartVertex + 1) + "," + std::to_string(de(vertexList)) + "," +
                 std::to_string(edge.m_ulEndVertex + 1);
    }
    out.push_back({504, 1, 0, edges + ";"});
    // Maps the loop numbers of the image to list indices. It is filled in image order, so a face
    // can look up its loops by their image number.
    std::vector<int> loopEntries;
    for (unsigned long l = 0; l < image->m_pLoops->GetSize(); ++l) {
        GkLoopData const& loop = (*image->m_pLoops)[l];
        std::string text = "508," + std::to_string(loop.m_ulEdgeuseCount);
        for (unsigned long k = 0; k < loop.m_ulEdgeuseCount; ++k) {
            // The uses of one loop lie next to each other in the image, beginning at
            // m_ulFirstEdgeuse.
            GkEUData const& use = (*image->m_pEdgeuses)[loop.m_ulFirstEdgeuse + k];
            // Each use gives 0 for an edge, the edge list, the position counted from 1, the
            // orientation, and 0 for no parameter curves.
            text += ",0," + std::to_string(de(edgeList)) + "," + std::to_string(use.m_ulEdge + 1) + "," +
                    std::to_string(use.m_bOrientation) + ",0";
        }
        loopEntries.push_back((int)out.size());
        out.push_back({508, 1, 0, text + ";"});
    }
    std::vector<int> faceEntries;
    for (unsigned long f = 0; f < image->m_pFaces->GetSize(); ++f) {
        GkFaceData const& face = (*image->m_pFaces)[f];
        // The 1 after the loop count marks the first loop listed as the outer one, so the loops
        // must be written in the order of the image.
        std::string text = "510," + std::to_string(de(surfaces + (int)face.m_ulSurface)) + "," +
                           std::to_string(face.m_ulLoopCount) + ",1";
        for (unsigned long k = 0; k < face.m_ulLoopCount; ++k)
            text += "," + std::to_string(de(loopEntries[face.m_ulFirstLoop + k]));
        faceEntries.push_back((int)out.size());
        out.push_back({510, 1, 0, text + ";"});
    }
    std::string shell = "514," + std::to_string(faceEntries.size());
    // Each face pointer is followed by its orientation flag, 1 for a face used in its own
    // direction.
    for (int f : faceEntries)
        shell += "," + std::to_string(de(f)) + ",1";
    int const shellEntry = (int)out.size();
    out.push_back({514, 1, 0, shell + ";"});
    // The solid names its shell, the shell's orientation 1 and a count of 0 inner shells.
    out.push_back({186, 0, 0, "186," + std::to_string(de(shellEntry)) + ",1,0;"});
    // The records hold text and numbers only, so the image and the cube can go before the list is
    // read.
    delete image;
    delete cube;
}

TEST_F(IgesReader, TwoSolidsInSequence)
{
    std::vector<Entity> part;
    AppendCube(ctx, part, GkVector3d(0, 0, 0), 1.0);
    // The second cube starts at a base other than 0, which puts the pointer arithmetic to the
    // test. Its vertex list comes after the first solid, the order the reader demands.
    AppendCube(ctx, part, GkVector3d(5, 0, 0), 2.0);
    GkIgesReader reader(ctx);
    ASSERT_EQ(1000, Read(reader, igesfixtures::File(part)));
    EXPECT_NE(std::string::npos, capture.Text().find("# Shells = 2, # Solids = 2"));
    GkTA<GkBrep*> solids(ctx);
    long const status = reader.GetSolids(solids);
    EXPECT_EQ(1000, status);
    ASSERT_EQ(2u, solids.GetSize());
    for (unsigned long i = 0; i < solids.GetSize(); ++i) {
        GkTA<GkFace*> faces(ctx);
        solids[i]->GetFaces(faces);
        EXPECT_EQ(6u, faces.GetSize());
        EXPECT_EQ(1000, solids[i]->ValidatePointers());
        // The solids belong to the caller once GetSolids has returned them, so each is deleted
        // after its checks.
        delete solids[i];
    }
}

} // namespace
