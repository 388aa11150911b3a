// Face output: the counting polygon sink, triangles of planar, holed and
// cylindrical faces, graphics modes and the trimmed-surface file.
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"
#include "CircleHoleSpec.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkFace.h"
#include "GkLoop.h"
#include "GkOffsetSurface.h"
#include "GkVertex.h"
#include "GkPolygonOutputCallback.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using namespace gktest;

// The returned face still belongs to the brep, as nothing here copies it or takes it over. A brep
// without faces gives null, which Build checks before any test uses the pointer.
GkFace* FirstFace(GkContext const& ctx, GkBrep* brep)
{
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    return faces.GetSize() ? faces[0] : nullptr;
}

// Corner k has its position in p[k], its normal in n[k] and its parameters in uv[k]. They are held
// by value, so they can still be read after OutputPolygons has returned.
struct Triangle {
    GkVector3d p[3], n[3];
    GkVector2d uv[3];
};

// Keeps every triangle; can be told to fail.
class KeepingSink : public GkPolygonOutputCallback {
public:
    // Failure is decided before anything is stored, so a refused triangle reaches neither the
    // vector nor the base class counters. Accepted triangles are passed on to the base method,
    // which keeps GetNumPolygons in step with triangles.size().
    long OutputPolygon(unsigned long kind, unsigned long count, GkVector3d* points, GkVector3d* normals,
                       GkVector2d* uvPoints, GkSurface* surface) override
    {
        EXPECT_EQ(0u, kind);
        EXPECT_EQ(3u, count);
        EXPECT_NE(nullptr, surface);
        if (failWith)
            return failWith;
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            t.p[k] = points[k];
            t.n[k] = normals[k];
            t.uv[k] = uvPoints[k];
        }
        triangles.push_back(t);
        return GkPolygonOutputCallback::OutputPolygon(kind, count, points, normals, uvPoints, surface);
    }
    std::vector<Triangle> triangles;
    // Zero means accept. Any other value is returned as the sink's status in place of the base
    // class result.
    long failWith = 0;
};

// The area is signed: corners (0,0), (1,0), (0,1) give 0.5, and swapping the last two gives -0.5.
// A positive value therefore proves the winding as well as the size.
double UVArea(const Triangle& t)
{
    return 0.5 * ((t.uv[1].x - t.uv[0].x) * (t.uv[2].y - t.uv[0].y) -
                  (t.uv[1].y - t.uv[0].y) * (t.uv[2].x - t.uv[0].x));
}

// Half the length of the cross product of two sides, so the result is never negative and says
// nothing about the winding. Use UVArea to test orientation.
double Area3D(const Triangle& t)
{
    return 0.5 * ((t.p[1] - t.p[0]) * (t.p[2] - t.p[0])).Length();
}

TEST(PolygonOutputCallback, CountsPolygonsAndCorners)
{
    GkPolygonOutputCallback sink;
    EXPECT_EQ(GK_POLYOUT_POLYGONS, sink.GetOutputType());
    EXPECT_EQ(1, sink.GetGenerateNormals());
    // Kinds 3 and 4 yield count - 2 polygons, so 5 corners give 3 and 6 give 4, while 2 corners
    // give none. The rows of the other kinds count as one polygon whatever their number of
    // corners.
    struct Case {
        unsigned long kind, count, polygons;
    } const cases[] = {{0, 3, 1}, {1, 4, 1}, {3, 5, 3}, {4, 6, 4}, {3, 2, 0}, {2, 7, 1}};
    // The sink is not reset between cases, so the expected values are running totals: polygons go
    // 1, 2, 5, 9, 9, 10 and corners 3, 7, 12, 18, 20, 27. The two-corner case adds corners but no
    // polygon.
    unsigned long polygons = 0, corners = 0;
    for (Case const& c : cases) {
        EXPECT_EQ(1000, sink.OutputPolygon(c.kind, c.count, nullptr, nullptr, nullptr, nullptr));
        polygons += c.polygons;
        corners += c.count;
        EXPECT_EQ(polygons, sink.GetNumPolygons());
        EXPECT_EQ(corners, sink.GetNumCorners());
    }
}

class FaceOutput : public ::testing::Test {
protected:
    // The spec is kept in the fixture, so it outlives the brep built from it. Any brep from an
    // earlier call must be deleted first, because the pointer is simply overwritten.
    void Build(TopoImageSpec s)
    {
        spec = s;
        brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        face = FirstFace(ctx, brep);
        ASSERT_NE(nullptr, face);
    }
    // Runs before the fixture's members are destroyed, so the context still exists while the brep
    // is deleted. A null brep is fine here, since deleting null does nothing.
    void TearDown() override { delete brep; }

    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec;
    GkBrep* brep = nullptr;
    GkFace* face = nullptr;
};

TEST_F(FaceOutput, SquareAndHoledPlateTileTheirArea)
{
    // The holed plate measures 3 x 3 less the 1 x 1 hole, which leaves 8.
    struct Case {
        int holed;
        double area;
    } const cases[] = {{0, 1.0}, {1, 8.0}};
    for (Case const& c : cases) {
        Build(c.holed ? FaceWithHoleSpec(ctx) : LaminaSquareSpec(ctx));
        // Reversing must flip the normals to z = -1 and nothing else: the UV winding stays
        // counter-clockwise in both passes.
        for (int reverse = 0; reverse < 2; ++reverse) {
            KeepingSink sink;
            ASSERT_EQ(1000, face->OutputPolygons(1e-3, 1e-3, reverse, sink));
            ASSERT_FALSE(sink.triangles.empty());
            double uvArea = 0.0, area = 0.0;
            for (Triangle const& t : sink.triangles) {
                EXPECT_GT(UVArea(t), 0.0); // counter-clockwise in UV
                uvArea += UVArea(t);
                area += Area3D(t);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_NEAR(0.0, t.p[k].z, 1e-12);
                    EXPECT_NEAR(reverse ? -1.0 : 1.0, t.n[k].z, 1e-12);
                    // Corners may lie on the hole's sides, so the centroid is tested instead. A
                    // centroid strictly within (1,2) x (1,2) would mean that the triangle covers
                    // part of the hole.
                    const GkVector3d g = (1.0 / 3.0) * (t.p[0] + t.p[1] + t.p[2]);
                    EXPECT_FALSE(c.holed && g.x > 1 && g.x < 2 && g.y > 1 && g.y < 2);
                }
            }
            // Both sums must reach the same value because the plane's parameters measure true
            // length. Together with the positive UV areas, a gap or an overlap would show up as a
            // wrong total.
            EXPECT_NEAR(c.area, uvArea, 1e-12);
            EXPECT_NEAR(c.area, area, 1e-12);
            EXPECT_EQ(sink.triangles.size(), sink.GetNumPolygons());
        }
        // The next Build overwrites the pointer, so this brep goes now. Nulling it keeps TearDown
        // from deleting it a second time.
        delete brep;
        brep = nullptr;
    }
}

TEST_F(FaceOutput, CylinderTrianglesLieOnTheSurface)
{
    Build(CylinderFaceSpec(ctx));
    const double tol = 1e-3;
    KeepingSink sink;
    ASSERT_EQ(1000, face->OutputPolygons(tol, tol, 0, sink));
    ASSERT_GT(sink.triangles.size(), 20u);
    double area = 0.0;
    for (Triangle const& t : sink.triangles) {
        EXPECT_GT(UVArea(t), 0.0);
        area += Area3D(t);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(1.0, std::hypot(t.p[k].x, t.p[k].y), 1e-9); // corners on the cylinder
            // The cylinder's axis runs along z, so a true surface normal has no z part.
            EXPECT_NEAR(0.0, t.n[k].z, 1e-9);
        }
        // The flat triangle stays within the chord tolerance of the surface.
        const GkVector3d g = (1.0 / 3.0) * (t.p[0] + t.p[1] + t.p[2]);
        // The corners lie at radius 1 and the flat triangle sags inwards, so the centroid's radius
        // falls short of 1 by its depth below the surface. The factor 1.0001 leaves room for
        // rounding.
        EXPECT_LE(1.0 - std::hypot(g.x, g.y), tol * 1.0001);
    }
    // Lateral area 2 pi r h, from below by at most the chord error.
    EXPECT_LT(area, 2.0 * M_PI);
    // With radius and height 1 the exact area is about 6.2832, and the bound allows a loss of 0.2
    // percent, down to about 6.2706.
    EXPECT_GT(area, 2.0 * M_PI * (1.0 - 2.0 * tol));
}

TEST_F(FaceOutput, OffsetFaceIsTessellatedOnItsBase)
{
    Build(LaminaSquareSpec(ctx));
    GkSurface* plane = face->GetSurface();
    GkOffsetSurface* offset = new (ctx) GkOffsetSurface(0.25, *plane, 1);
    // The owners are linked from the inside out, plane to offset and offset to face, before the
    // face is given its new surface.
    plane->SetOwner(offset);
    offset->SetOwner(face);
    face->SetSurface(offset);
    KeepingSink sink;
    ASSERT_EQ(1000, face->OutputPolygons(1e-3, 1e-3, 0, sink));
    ASSERT_FALSE(sink.triangles.empty());
    double area = 0.0;
    for (Triangle const& t : sink.triangles) {
        area += Area3D(t);
        for (int k = 0; k < 3; ++k) {
            // The plane's normal is +z, so an offset of 0.25 lifts each corner to z = 0.25. Moving
            // a plane along its normal leaves the area at 1.
            EXPECT_NEAR(0.25, t.p[k].z, 1e-12);
            EXPECT_NEAR(1.0, t.n[k].z, 1e-12);
        }
    }
    EXPECT_NEAR(1.0, area, 1e-12);
}

TEST_F(FaceOutput, CircularHoleWithinTheChordError)
{
    Build(CircleHoleSpec(ctx));
    const double tol = 1e-4;
    KeepingSink sink;
    ASSERT_EQ(1000, face->OutputPolygons(tol, tol, 0, sink));
    double area = 0.0;
    for (Triangle const& t : sink.triangles) {
        EXPECT_GT(UVArea(t), 0.0);
        area += Area3D(t);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(0.0, t.p[k].z, 1e-12);
            EXPECT_GE(std::hypot(t.p[k].x - 1.5, t.p[k].y - 1.5), 0.5 - 1e-6); // nothing inside the hole
        }
    }
    // Chords inside the circle cut at most tol deep along its length.
    const double exact = 9.0 - M_PI * 0.25;
    // The hole's polygon lies within the circle, so the face comes out slightly too large, never
    // too small. The circumference is pi, which puts the area between about 8.2146 and 8.2149.
    EXPECT_GT(area, exact - 1e-9);
    EXPECT_LT(area, exact + M_PI * tol * 1.01);
}

TEST_F(FaceOutput, SinkFailureIsReturned)
{
    Build(LaminaSquareSpec(ctx));
    KeepingSink sink;
    // Any status other than 1000 would serve, but it must come back from OutputPolygons unchanged
    // and not be turned into a general failure code.
    sink.failWith = 1042;
    ReportCapture capture;
    EXPECT_EQ(1042, face->OutputPolygons(1e-3, 1e-3, 0, sink));
}

TEST_F(FaceOutput, OnlyVertexLoopsGiveNoPolygons)
{
    Build(LaminaSquareSpec(ctx));
    GkTA<GkLoop*> loops(ctx);
    face->GetLoops(loops);
    ASSERT_EQ(1u, loops.GetSize());
    GkLoop* vertexLoop = nullptr;
    GkVertex* vertex = nullptr;
    // The vertex loop goes in before the square's own loop comes out, so the face has a loop
    // throughout.
    ASSERT_EQ(1000, brep->MakeVertexLoop(face, GkVector3d(0.5, 0.5, 0.0), vertexLoop, vertex));
    ASSERT_EQ(1000, face->RemoveLoop(loops[0]));
    KeepingSink sink;
    {
        ReportCapture capture;
        // A face with no boundary to fill answers 1001 instead of 1000, and the sink is not
        // called.
        EXPECT_EQ(1001, face->OutputPolygons(1e-3, 1e-3, 0, sink));
    }
    EXPECT_TRUE(sink.triangles.empty());
    // Puts the removed loop back, so the face is whole again when TearDown deletes the brep.
    ASSERT_EQ(1000, face->InsertLoop(loops[0]));
}

TEST_F(FaceOutput, GraphicsModes)
{
    Build(LaminaSquareSpec(ctx));
    // One face serves all the modes in turn, so a mode that spoiled it would show in a later one.
    // The status is all that is checked.
    for (unsigned long mode : {0ul, 2ul, 3ul, 4ul, 6ul})
        EXPECT_EQ(1000, face->OutputGraphics(mode, 0, 0, 1e-3, 0.3, 0, 0, 0.0, 0.0)) << mode;
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened yields an empty
// string, not an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(FaceOutput, TrimmedSurfaceFileByteForByte)
{
    Build(LaminaSquareSpec(ctx));
    // mkdtemp replaces the trailing X characters in place, so this has to be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/gk_face_outputXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    const std::string path = std::string(dir) + "/face.txt";
    const std::string expected = std::string(dir) + "/expected.txt";
    face->WriteAsTrimmedSurface(path.c_str());

    // The curve and surface records as their own writers give them.
    GkTA<unsigned long> counts(ctx);
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkBSplineCurve*> uvCurves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    GkTA<GkVector3d> points(ctx);
    // The curves come back as new objects that the test must delete, which it does once the
    // expected file is written.
    ASSERT_EQ(1000, face->CreateCurvesFromFace(ctx, 1, counts, &curves, &uvCurves, orientations, points));
    ASSERT_EQ(4u, curves.GetSize());
    FILE* f = std::fopen(expected.c_str(), "w");
    std::fprintf(f, "%16.16lf - Brep Tolerance\n", brep->GetTolerance());
    std::fputs("1 - Number Faces In Brep\n1 - Number Loops\n4\n4 - 3D Curves\n", f);
    // The curve writers open the same path themselves, so the file is closed first to get the
    // buffered text out in order. It is reopened with "a" after them, since "w" would wipe their
    // records.
    std::fclose(f);
    for (unsigned long i = 0; i < 4; ++i)
        ASSERT_EQ(1000, static_cast<GkBSplineCurve*>(curves[i])->WriteToFile(expected.c_str(), 0));
    f = std::fopen(expected.c_str(), "a");
    std::fputs("4 - UV Curves\n", f);
    std::fclose(f);
    for (unsigned long i = 0; i < 4; ++i)
        ASSERT_EQ(1000, uvCurves[i]->WriteToFile(expected.c_str(), 0));
    f = std::fopen(expected.c_str(), "a");
    std::string tail = "4 - Curve Orientations\n";
    for (unsigned long i = 0; i < 4; ++i)
        tail += orientations[i] == 1 ? "1\n" : "-1\n";
    tail += "0 - Loop Points\n1  -- Surface Orientation\n";
    tail += "0.0000000000000000 0.0000000000000000 1.0000000000000000 1.0000000000000000\n";
    std::fputs(tail.c_str(), f);
    std::fclose(f);
    ASSERT_EQ(1000, static_cast<GkBSplineSurface*>(face->GetSurface())->WriteToFile(expected.c_str(), 0, 0));
    for (unsigned long i = 0; i < 4; ++i) {
        delete curves[i];
        delete uvCurves[i];
    }

    const std::string got = ReadAll(path);
    EXPECT_EQ(ReadAll(expected), got);
    // Two empty files would also compare equal, so these searches prove that curve and surface
    // records were really written.
    EXPECT_NE(std::string::npos, got.find("Curve Type: 14033\n"));
    EXPECT_NE(std::string::npos, got.find("Surface Type: 15002\n"));
    // Both files must go first, as rmdir removes only an empty directory.
    std::remove(path.c_str());
    std::remove(expected.c_str());
    rmdir(dir);
}

} // namespace
